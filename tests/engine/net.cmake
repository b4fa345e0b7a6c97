# Stored settings, HTTP client and crypto, against an in-process loopback server and known-answer vectors.
add_executable(net_tests
  ${CMAKE_CURRENT_LIST_DIR}/net_crypto_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/net_prefs_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/net_http_test.cpp)
target_link_libraries(net_tests PRIVATE engine_net test_common PkgConfig::HTTPLIB nlohmann_json::nlohmann_json
  GTest::gtest_main GTest::gmock)
gtest_discover_tests(net_tests DISCOVERY_TIMEOUT 60)
