add_executable(sdk_attribution_tests
  ${CMAKE_CURRENT_LIST_DIR}/attribution/zindo_adjust_manager_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/attribution/zindo_third_upload_test.cpp)
target_include_directories(sdk_attribution_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
# The chain is what restores and publishes attribution, so these tests drive the whole host.
target_link_libraries(sdk_attribution_tests PRIVATE sdk_core test_common GTest::gtest_main)
gtest_discover_tests(sdk_attribution_tests DISCOVERY_TIMEOUT 60)
