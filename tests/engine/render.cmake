# Window backend tests: pure parts (PNG, atlas, label cache, sound) and a windowless SDL run (dummy video driver).
file(GLOB RENDER_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/render/*.cpp)
add_executable(render_tests ${RENDER_TEST_SOURCES})
target_link_libraries(render_tests PRIVATE engine_sdl test_common GTest::gtest_main)
target_link_libraries(render_tests PRIVATE PNG::PNG)
gtest_discover_tests(render_tests DISCOVERY_TIMEOUT 60)
