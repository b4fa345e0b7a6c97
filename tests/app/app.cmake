# The command line, scripts, dumps and recording of the fogbound program.
add_executable(app_tests
  ${CMAKE_CURRENT_LIST_DIR}/options_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/script_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings_test.cpp)
target_link_libraries(app_tests PRIVATE fogbound_app test_common GTest::gtest_main)
gtest_discover_tests(app_tests DISCOVERY_TIMEOUT 60)

# The program itself on bad input: a broken script exits with status 2 and names the step.
add_test(NAME app_bad_script_exits_2
  COMMAND sh -c "echo '[{\"frames\": 1}, {\"jump\": 3}]' > bad_script.json && $<TARGET_FILE:fogbound> --headless --script bad_script.json --data-dir app_data --settings app_data/settings.json; test $? -eq 2"
  WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
add_test(NAME app_missing_script_exits_2
  COMMAND sh -c "$<TARGET_FILE:fogbound> --headless --script no_such_file.json --data-dir app_data --settings app_data/settings.json; test $? -eq 2"
  WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
add_test(NAME app_bad_frame_times_exit_2
  COMMAND sh -c "printf '0.016\\n0.007\\nsoon\\n' > bad_frames.txt && $<TARGET_FILE:fogbound> --headless --frames 10 --frame-times bad_frames.txt --data-dir app_data --settings app_data/settings.json 2> bad_frames.err; test $? -eq 2 && grep -q 'line 3' bad_frames.err"
  WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
