add_executable(sdk_analytics_tests
  ${CMAKE_CURRENT_LIST_DIR}/analytics/zindo_data_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/analytics/zindo_upload_test.cpp)
target_include_directories(sdk_analytics_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(sdk_analytics_tests PRIVATE sdk_core test_common PkgConfig::HTTPLIB GTest::gtest_main)
gtest_discover_tests(sdk_analytics_tests DISCOVERY_TIMEOUT 60)
