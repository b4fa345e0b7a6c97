# Recipe evaluation on a tall stack, a large board's frame during a drag, a heap of cards pushing apart.
add_executable(bench_board ${CMAKE_CURRENT_LIST_DIR}/bench_board.cpp)
target_link_libraries(bench_board PRIVATE game benchmark::benchmark)
target_compile_definitions(bench_board PRIVATE FOGBOUND_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
