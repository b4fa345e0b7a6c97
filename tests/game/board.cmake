# Board play: stacks and the drag gesture, recipes and production, timer bars and board effects.
add_executable(board_tests
  ${CMAKE_CURRENT_LIST_DIR}/board_stack_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/board_recipe_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/board_effects_test.cpp)
target_link_libraries(board_tests PRIVATE game test_common GTest::gtest_main GTest::gmock)
gtest_discover_tests(board_tests DISCOVERY_TIMEOUT 60)
