# The SDK's uploads against the real dev server's log endpoint, which checks headers and body.
add_executable(sdk_devserver_tests ${CMAKE_CURRENT_LIST_DIR}/devserver/sdk_devserver_test.cpp)
target_include_directories(sdk_devserver_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(sdk_devserver_tests PRIVATE sdk_core devserver_core test_common GTest::gtest_main)
gtest_discover_tests(sdk_devserver_tests DISCOVERY_TIMEOUT 60)
