add_executable(sdk_ads_tests
  ${CMAKE_CURRENT_LIST_DIR}/ads/zindo_rewarded_ad_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ads/zindo_ad_formats_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ads/house_ad_overlay_test.cpp)
target_include_directories(sdk_ads_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(sdk_ads_tests PRIVATE sdk_core test_common GTest::gtest_main)
gtest_discover_tests(sdk_ads_tests DISCOVERY_TIMEOUT 60)
