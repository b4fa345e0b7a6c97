# Data tables, card ids, the card entity and the controller's registry and counters.
add_executable(core_tests
  ${CMAKE_CURRENT_LIST_DIR}/core_card_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core_controller_test.cpp)
target_link_libraries(core_tests PRIVATE game test_common GTest::gtest_main)
gtest_discover_tests(core_tests DISCOVERY_TIMEOUT 60)
