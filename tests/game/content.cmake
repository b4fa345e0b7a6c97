# The shipped content and its loader checks: every grammar and cross-reference, and broken fixtures.
add_executable(content_tests ${CMAKE_CURRENT_LIST_DIR}/content_test.cpp)
target_link_libraries(content_tests PRIVATE game test_common GTest::gtest_main)
gtest_discover_tests(content_tests DISCOVERY_TIMEOUT 60)
# content/README.md is generated from the tables; this fails as soon as the two drift apart.
add_test(NAME content_readme_in_step
  COMMAND fogbound-cardtable ${PROJECT_SOURCE_DIR}/content --check ${PROJECT_SOURCE_DIR}/content/README.md)
