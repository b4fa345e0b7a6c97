# A frame of a board of idle cards and the making and removal of many cards.
add_executable(bench_engine ${CMAKE_CURRENT_LIST_DIR}/bench_engine.cpp)
target_link_libraries(bench_engine PRIVATE engine benchmark::benchmark)
