add_executable(sdk_core_tests
  ${CMAKE_CURRENT_LIST_DIR}/core/zindo_common_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/core/zindo_main_test.cpp)
target_include_directories(sdk_core_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(sdk_core_tests PRIVATE sdk_core test_common GTest::gtest_main)
gtest_discover_tests(sdk_core_tests DISCOVERY_TIMEOUT 60)
