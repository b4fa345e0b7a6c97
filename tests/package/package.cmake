# The Debian package: made once from this build, then played unpacked, checked by lintian and validated.
# Each test skips (status 77) only when this machine lacks a packaging tool; ./dev test installs them.
set(PACKAGE_TEST ${CMAKE_CURRENT_LIST_DIR}/package_test.sh)
set(PACKAGE_OUT ${CMAKE_CURRENT_BINARY_DIR}/package)
add_test(NAME package_build COMMAND ${PACKAGE_TEST} build ${PACKAGE_OUT} ${PROJECT_BINARY_DIR})
add_test(NAME package_unpacked_plays COMMAND ${PACKAGE_TEST} play ${PACKAGE_OUT} ${CMAKE_CURRENT_LIST_DIR}/play.json)
add_test(NAME package_lintian COMMAND ${PACKAGE_TEST} lintian ${PACKAGE_OUT})
add_test(NAME package_metadata COMMAND ${PACKAGE_TEST} metadata ${PACKAGE_OUT})
set_tests_properties(package_build PROPERTIES FIXTURES_SETUP deb SKIP_RETURN_CODE 77 TIMEOUT 300 LABELS package)
set_tests_properties(package_unpacked_plays package_lintian package_metadata PROPERTIES
  FIXTURES_REQUIRED deb SKIP_RETURN_CODE 77 TIMEOUT 180 LABELS package)
