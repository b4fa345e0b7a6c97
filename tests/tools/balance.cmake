# The balance bot: strategies play whole games; the tool refuses bad input with status 2.
add_executable(balance_tests ${CMAKE_CURRENT_LIST_DIR}/balance_test.cpp)
target_link_libraries(balance_tests PRIVATE balance_core test_common GTest::gtest_main)
gtest_discover_tests(balance_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 900)

foreach(bad "--strategy cheat --games 1 --out bal_out" "--strategy tips --games 0 --out bal_out"
            "--strategy tips --games -3 --out bal_out" "--strategy tips --games 1 --out /proc/no_such_dir")
  string(REPLACE " " "_" name "${bad}")
  string(REPLACE "/" "_" name "${name}")
  add_test(NAME balance_refuses${name}
    COMMAND sh -c "$<TARGET_FILE:fogbound-balance> ${bad} --no-plots 2> err${name}.txt; s=$?; test $s -eq 2 && test $(wc -l < err${name}.txt) -eq 1"
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endforeach()

# The whole tool on a few short games: the files it promises, in the same bytes for the same seeds.
add_test(NAME balance_tool_writes_the_same_files_twice
  COMMAND sh -c "$<TARGET_FILE:fogbound-balance> --strategy tips,starve --games 2 --days 3 --seed 5 --jobs 2 --out bal_a --no-plots 2>/dev/null && $<TARGET_FILE:fogbound-balance> --strategy tips,starve --games 2 --days 3 --seed 5 --jobs 1 --out bal_b --no-plots 2>/dev/null && cmp bal_a/games.csv bal_b/games.csv && cmp bal_a/days.csv bal_b/days.csv && test $(wc -l < bal_a/games.csv) -eq 5 && test -s bal_a/summary.json"
  WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
