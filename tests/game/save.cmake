# Save file writing, reading, the fallback for broken files and the round trip of a whole board.
add_executable(save_tests
  ${CMAKE_CURRENT_LIST_DIR}/save_file_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/save_board_test.cpp)
target_link_libraries(save_tests PRIVATE game test_common GTest::gtest_main)
gtest_discover_tests(save_tests DISCOVERY_TIMEOUT 60)

# A child that saves in a loop, for the test that kills it mid-write.
add_executable(save_writer_child ${CMAKE_CURRENT_LIST_DIR}/save_writer_child.cpp)
target_link_libraries(save_writer_child PRIVATE game)
target_compile_definitions(save_tests PRIVATE SAVE_WRITER_CHILD="$<TARGET_FILE:save_writer_child>")
add_dependencies(save_tests save_writer_child)

# Kills a real game at random moments while it plays and saves; every restart must lose at most one save
# interval. The suite runs 25 kills; `./dev kill-campaign` runs 1,000.
add_executable(kill_campaign ${CMAKE_CURRENT_LIST_DIR}/kill_campaign.cpp)
target_link_libraries(kill_campaign PRIVATE game test_common)
add_test(NAME save_kill_campaign COMMAND kill_campaign)

# The real program on a cut save with a sound backup: the backup's two cards come back, the banner says
# so, and my.xml holds the restored board again before the player has done anything.
add_test(NAME save_damaged_restores_and_says_so
  COMMAND sh -c "rm -rf damaged && mkdir damaged && cp ${PROJECT_SOURCE_DIR}/tests/data/save/previous.xml damaged/my.xml.bak && printf '<gameObjects><scenes><current_ti' > damaged/my.xml && echo '[{\"frames\": 2}, {\"dump\": \"damaged/dump.json\"}]' > damaged/run.json && $<TARGET_FILE:fogbound> --headless --scene Game --script damaged/run.json --data-dir damaged --settings damaged/settings.json && grep -q '\"save_notice\": \"The last save was damaged; the one before it was restored.\"' damaged/dump.json && test $(grep -c '\"id\": \"[0-9]\\{14\\}\"' damaged/dump.json) -eq 2 && grep -q 43010000000003 damaged/my.xml"
  WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
