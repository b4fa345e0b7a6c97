# The night's feeding on a crowded board and the food choice when every food card sits in a producing stack.
add_executable(bench_flow_day ${CMAKE_CURRENT_LIST_DIR}/bench_flow_day.cpp)
target_link_libraries(bench_flow_day PRIVATE game benchmark::benchmark)
target_compile_definitions(bench_flow_day PRIVATE FOGBOUND_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
