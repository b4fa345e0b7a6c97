# A large battle's frame: walking enemies, turn timers, lunges, bolts and numbers.
add_executable(bench_combat ${CMAKE_CURRENT_LIST_DIR}/bench_combat.cpp)
target_link_libraries(bench_combat PRIVATE game benchmark::benchmark)
target_compile_definitions(bench_combat PRIVATE FOGBOUND_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
