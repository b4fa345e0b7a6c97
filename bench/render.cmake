# A window-backend frame of a board of cards (software renderer on SDL's dummy video driver) and the PNG
# encoding of a screenshot.
add_executable(bench_render ${CMAKE_CURRENT_LIST_DIR}/bench_render.cpp)
target_link_libraries(bench_render PRIVATE engine_sdl benchmark::benchmark)
