# Whole bot games of the balance tool, in game time played per second of wall time.
add_executable(bench_balance ${CMAKE_CURRENT_LIST_DIR}/bench_balance.cpp)
target_link_libraries(bench_balance PRIVATE balance_core benchmark::benchmark)
target_compile_definitions(bench_balance PRIVATE FOGBOUND_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
