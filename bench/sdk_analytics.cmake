# Main-thread cost of logging a record, of building and writing a full batch, and of an idle SDK frame.
add_executable(bench_sdk_analytics ${CMAKE_CURRENT_LIST_DIR}/bench_sdk_analytics.cpp)
target_link_libraries(bench_sdk_analytics PRIVATE sdk_core benchmark::benchmark)
