add_executable(bench_save ${CMAKE_CURRENT_LIST_DIR}/bench_save.cpp)
target_link_libraries(bench_save PRIVATE game benchmark::benchmark)
target_compile_definitions(bench_save PRIVATE FOGBOUND_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
