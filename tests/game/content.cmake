# The shipped content and its loader checks: every grammar and cross-reference, and broken fixtures.
add_executable(content_tests ${CMAKE_CURRENT_LIST_DIR}/content_test.cpp)
target_link_libraries(content_tests PRIVATE game test_common GTest::gtest_main)
gtest_discover_tests(content_tests DISCOVERY_TIMEOUT 60)
