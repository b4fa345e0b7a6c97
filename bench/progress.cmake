# A pack's free-spot search on a large board, selling a tall stack, refreshing the task book.
add_executable(bench_progress ${CMAKE_CURRENT_LIST_DIR}/bench_progress.cpp)
target_link_libraries(bench_progress PRIVATE game benchmark::benchmark)
target_compile_definitions(bench_progress PRIVATE FOGBOUND_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
