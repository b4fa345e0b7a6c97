add_executable(bench_game_core ${CMAKE_CURRENT_LIST_DIR}/bench_game_core.cpp)
target_link_libraries(bench_game_core PRIVATE game benchmark::benchmark)
target_compile_definitions(bench_game_core PRIVATE FOGBOUND_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
