# Stored settings, HTTP and crypto: platform services that need no scene and no window.
add_library(engine_net STATIC
  ${CMAKE_CURRENT_LIST_DIR}/prefs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/http.cpp
  ${CMAKE_CURRENT_LIST_DIR}/crypto.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dispatch.cpp)
fogbound_export_root(engine_net engine)
target_link_libraries(engine_net PUBLIC SQLite::SQLite3 CURL::libcurl OpenSSL::Crypto Threads::Threads spdlog::spdlog)
