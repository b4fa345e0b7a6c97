# The game-server client and the dev server, against in-process loopback servers and a fixed frame clock.
add_executable(gameserver_tests
  ${CMAKE_CURRENT_LIST_DIR}/gameserver_protocol_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gameserver_requests_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gameserver_devserver_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gameserver_settings_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/devserver_web_test.cpp)
target_link_libraries(gameserver_tests PRIVATE sdk_gameserver sdk_settings devserver_core test_common
  PkgConfig::HTTPLIB GTest::gtest_main GTest::gmock)
gtest_discover_tests(gameserver_tests DISCOVERY_TIMEOUT 60)
