# Stored settings, HTTP and crypto: platform services that need no scene and no window.
# In a browser the HTTP client is the page's fetch instead of libcurl, behind the same header.
if(EMSCRIPTEN)
  set(ENGINE_HTTP_SOURCE ${CMAKE_CURRENT_LIST_DIR}/platform/web/web_http.cpp ${CMAKE_CURRENT_LIST_DIR}/http_origin.cpp)
  set(ENGINE_HTTP_LIBRARY "")
else()
  set(ENGINE_HTTP_SOURCE ${CMAKE_CURRENT_LIST_DIR}/http.cpp ${CMAKE_CURRENT_LIST_DIR}/http_origin.cpp)
  set(ENGINE_HTTP_LIBRARY CURL::libcurl)
endif()
add_library(engine_net STATIC
  ${CMAKE_CURRENT_LIST_DIR}/prefs.cpp
  ${ENGINE_HTTP_SOURCE}
  ${CMAKE_CURRENT_LIST_DIR}/crypto.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dispatch.cpp)
fogbound_export_root(engine_net engine)
target_link_libraries(engine_net PUBLIC SQLite::SQLite3 ${ENGINE_HTTP_LIBRARY} OpenSSL::Crypto Threads::Threads
  spdlog::spdlog)
