# The engine contract: scene graph, frame order, routines, tweens, physics, input and platform helpers.
add_executable(engine_tests
  ${CMAKE_CURRENT_LIST_DIR}/object_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scene_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tween_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/physics_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/input_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/platform_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/engine_test.cpp)
target_link_libraries(engine_tests PRIVATE engine test_common GTest::gtest_main)
gtest_discover_tests(engine_tests DISCOVERY_TIMEOUT 60)
