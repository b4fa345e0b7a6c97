# The title screen, the game scene's screen controls and the camera, through touches on the real scenes.
add_executable(screens_tests
  ${CMAKE_CURRENT_LIST_DIR}/screens_title_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screens_controls_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screens_camera_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screens_layout_test.cpp)
target_link_libraries(screens_tests PRIVATE game test_common GTest::gtest_main GTest::gmock)
gtest_discover_tests(screens_tests DISCOVERY_TIMEOUT 60)
