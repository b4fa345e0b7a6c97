# Whole-program runs: the game against the local dev server.
add_test(NAME publisher_end_to_end
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/publisher_e2e.sh $<TARGET_FILE:fogbound> $<TARGET_FILE:fogbound-devserver>)
set_tests_properties(publisher_end_to_end PROPERTIES TIMEOUT 120)
