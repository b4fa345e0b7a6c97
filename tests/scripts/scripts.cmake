# Every example script runs to its end through the real program (exit 0); their dumps land in the build
# folder for a look. Seeds are fixed so the runs repeat.
file(GLOB SCRIPT_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/scripts/*.json
     ${PROJECT_SOURCE_DIR}/tests/game/*_scripts/*.json)
foreach(script ${SCRIPT_FILES})
  get_filename_component(name ${script} NAME_WE)
  add_test(NAME script_${name}
    COMMAND sh -c "rm -rf data_${name} && $<TARGET_FILE:fogbound> --headless --seed 3 --script ${script} --data-dir data_${name} --settings data_${name}/settings.json"
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(script_${name} PROPERTIES TIMEOUT 120)
endforeach()
