# Main-thread cost of a report and a burst of reports to the dev server on loopback.
add_executable(bench_gameserver ${CMAKE_CURRENT_LIST_DIR}/bench_gameserver.cpp)
target_link_libraries(bench_gameserver PRIVATE sdk_gameserver devserver_core benchmark::benchmark)
# Registering cards with reports on and off, through the program's publisher.
add_executable(bench_gameserver_cards ${CMAKE_CURRENT_LIST_DIR}/bench_gameserver_cards.cpp)
target_link_libraries(bench_gameserver_cards PRIVATE fogbound_app devserver_core benchmark::benchmark)
target_compile_definitions(bench_gameserver_cards PRIVATE FOGBOUND_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
