# Combat and threats: fights, bolts and loot, fog areas and walking enemies.
add_executable(combat_tests
  ${CMAKE_CURRENT_LIST_DIR}/combat_fight_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/combat_fog_test.cpp)
target_link_libraries(combat_tests PRIVATE game test_common GTest::gtest_main GTest::gmock)
gtest_discover_tests(combat_tests DISCOVERY_TIMEOUT 60)
