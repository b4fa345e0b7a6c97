# Main-thread cost of a report and a burst of reports to the dev server on loopback.
if(TARGET sdk_gameserver AND TARGET devserver_core)
  add_executable(bench_gameserver ${CMAKE_CURRENT_LIST_DIR}/bench_gameserver.cpp)
  target_link_libraries(bench_gameserver PRIVATE sdk_gameserver devserver_core benchmark::benchmark)
endif()
