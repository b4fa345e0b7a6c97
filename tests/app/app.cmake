# The command line, scripts, dumps and recording of the fogbound program.
add_executable(app_tests
  ${CMAKE_CURRENT_LIST_DIR}/advert_freeze_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/icon_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/locations_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/options_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/script_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/title_login_test.cpp)
target_link_libraries(app_tests PRIVATE fogbound_app test_common PkgConfig::HTTPLIB GTest::gtest_main)
gtest_discover_tests(app_tests DISCOVERY_TIMEOUT 60)

# The program itself on bad input: a broken script exits with status 2 and names the step. Each run has a
# data folder of its own: ctest runs them side by side, and the first run of a folder writes its settings.
add_test(NAME app_bad_script_exits_2
  COMMAND sh -c "rm -rf bad_script_data && echo '[{\"frames\": 1}, {\"jump\": 3}]' > bad_script.json && $<TARGET_FILE:fogbound> --headless --script bad_script.json --data-dir bad_script_data --settings bad_script_data/settings.json; test $? -eq 2"
  WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
add_test(NAME app_unmet_expect_exits_3
  COMMAND sh -c "rm -rf expect_data && echo '[{\"frames\": 1}, {\"expect\": {\"path\": \"scene\", \"equals\": \"Game\"}}]' > expect_script.json && $<TARGET_FILE:fogbound> --headless --script expect_script.json --data-dir expect_data --settings expect_data/settings.json 2> expect_err.txt; test $? -eq 3 && grep -q 'step 1: expect scene: expected \"Game\", got \"Main\"' expect_err.txt"
  WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
add_test(NAME app_missing_script_exits_2
  COMMAND sh -c "rm -rf missing_script_data && $<TARGET_FILE:fogbound> --headless --script no_such_file.json --data-dir missing_script_data --settings missing_script_data/settings.json; test $? -eq 2"
  WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
add_test(NAME app_bad_frame_times_exit_2
  COMMAND sh -c "rm -rf bad_frames_data && printf '0.016\\n0.007\\nsoon\\n' > bad_frames.txt && $<TARGET_FILE:fogbound> --headless --frames 10 --frame-times bad_frames.txt --data-dir bad_frames_data --settings bad_frames_data/settings.json 2> bad_frames.err; test $? -eq 2 && grep -q 'line 3' bad_frames.err"
  WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})

# The real program run headless at many window sizes, and its platform behaviour (folders, lifecycle).
add_executable(layout_tests ${CMAKE_CURRENT_LIST_DIR}/layout_test.cpp)
target_link_libraries(layout_tests PRIVATE nlohmann_json::nlohmann_json GTest::gtest_main)
target_compile_definitions(layout_tests PRIVATE FOGBOUND_BINARY="$<TARGET_FILE:fogbound>")
add_dependencies(layout_tests fogbound)
gtest_discover_tests(layout_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)

# Steps streamed on standard input, each dump answered on standard output as it is asked for.
add_test(NAME app_script_from_standard_input
  COMMAND sh -c "printf '%s\\n' '{\"frames\": 3}' '{\"dump\": \"-\"}' '[{\"frames\": 7},' '{\"dump\": \"-\"}]' | $<TARGET_FILE:fogbound> --headless --scene Game --script - --data-dir stream_data --settings stream_data/settings.json > stream_out.txt && test $(grep -c '^{' stream_out.txt) -eq 2 && grep -q '\"frame\":3,' stream_out.txt && grep -q '\"frame\":10,' stream_out.txt"
  WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
add_test(NAME app_script_from_standard_input_bad_line_exits_2
  COMMAND sh -c "printf '%s\\n' '{\"frames\": 1}' '{\"jump\": 1}' | $<TARGET_FILE:fogbound> --headless --scene Game --script - --data-dir stream_data2 --settings stream_data2/settings.json 2> stream_err.txt; test $? -eq 2 && grep -q 'line 2' stream_err.txt"
  WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
add_test(NAME app_until_not_met_exits_3
  COMMAND sh -c "echo '[{\"until\": {\"path\": \"day_num\", \"equals\": 9, \"frames\": 20}}]' > until.json && $<TARGET_FILE:fogbound> --headless --scene Game --script until.json --data-dir until_data --settings until_data/settings.json 2> until_err.txt; test $? -eq 3 && grep -q 'still after 20 frames' until_err.txt"
  WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
# --version prints the project version CMake was given, nothing else.
string(REPLACE "." "\\." VERSION_PATTERN "${PROJECT_VERSION}")
add_test(NAME app_version COMMAND fogbound --version)
set_tests_properties(app_version PROPERTIES PASS_REGULAR_EXPRESSION "^${FOGBOUND_DISPLAY_NAME} ${VERSION_PATTERN}\n$")

# A game that finds no content folder stops at once, on one line naming where it looked, with status 1. The
# program is copied out of its build folder so it behaves as an installed one would.
add_test(NAME app_no_content_exits_1
  COMMAND sh -c "rm -rf lone && mkdir -p lone/games && cp $<TARGET_FILE:fogbound> lone/games/ && lone/games/fogbound --headless --data-dir lone/data --settings lone/settings.json 2>lone/err; s=$?; cat lone/err; test $s -eq 1 && test $(wc -l < lone/err) -eq 1 && grep -q 'no content folder; tried .*/lone/share/games/fogbound/content$' lone/err"
  WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
