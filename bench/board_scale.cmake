# Boards of thousands: tall stacks, a pile pushing apart, one card moving, the idle frame and its lean floor.
add_executable(bench_board_scale ${CMAKE_CURRENT_LIST_DIR}/bench_board_scale.cpp)
target_link_libraries(bench_board_scale PRIVATE game benchmark::benchmark)
target_compile_definitions(bench_board_scale PRIVATE FOGBOUND_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
