# The stand-in for floating-point <charconv> that older standard libraries need, checked against the
# standard functions of this one: the source is built again here with the stand-in forced on.
add_executable(number_text_tests ${CMAKE_CURRENT_LIST_DIR}/number_text_test.cpp ${PROJECT_SOURCE_DIR}/engine/number_text.cpp)
target_compile_definitions(number_text_tests PRIVATE FOGBOUND_NUMBER_TEXT_FALLBACK)
target_link_libraries(number_text_tests PRIVATE test_common GTest::gtest_main)
gtest_discover_tests(number_text_tests DISCOVERY_TIMEOUT 60)
