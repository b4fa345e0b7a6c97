# A five-day scripted game with a fixed seed must leave the same state dump, byte for byte, as the one whose
# hash is stored in tests/data; ./dev record-determinism stores a new one when a change is meant.
add_test(NAME determinism_five_days
  COMMAND /usr/bin/python3 ${PROJECT_SOURCE_DIR}/tools/determinism.py check $<TARGET_FILE:fogbound>)
set_tests_properties(determinism_five_days PROPERTIES TIMEOUT 300)
