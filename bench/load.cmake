add_executable(bench_load ${CMAKE_CURRENT_LIST_DIR}/bench_load.cpp)
target_link_libraries(bench_load PRIVATE game benchmark::benchmark)
target_compile_definitions(bench_load PRIVATE FOGBOUND_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
