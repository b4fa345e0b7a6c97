# Progression and economy: packs and the shop, selling, paying and coins, the task and idea books.
add_executable(progress_tests
  ${CMAKE_CURRENT_LIST_DIR}/progress_pack_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/progress_coin_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/progress_task_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/progress_play_test.cpp)
target_link_libraries(progress_tests PRIVATE game test_common GTest::gtest_main GTest::gmock)
gtest_discover_tests(progress_tests DISCOVERY_TIMEOUT 60)
