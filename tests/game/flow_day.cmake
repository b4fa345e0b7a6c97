# Survival: the day cycle and feeding, hunger, revival, game over and the blood moon.
add_executable(flow_day_tests
  ${CMAKE_CURRENT_LIST_DIR}/flow_day_cycle_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/flow_day_feed_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/flow_day_over_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/flow_day_time_test.cpp)
target_link_libraries(flow_day_tests PRIVATE game test_common GTest::gtest_main GTest::gmock)
gtest_discover_tests(flow_day_tests DISCOVERY_TIMEOUT 60)
