# The libraries of the web build, as imported targets under the names the desktop build's find_package
# calls give, so the layers link the same way. tools/web/build-deps.sh builds them into FOGBOUND_WEB_DEPS.
set(FOGBOUND_WEB_DEPS "${PROJECT_SOURCE_DIR}/build/web/deps/prefix" CACHE PATH "Prefix of the web build's libraries")
set(_p "${FOGBOUND_WEB_DEPS}")
if(NOT EXISTS "${_p}/lib/libSDL2.a")
  message(FATAL_ERROR "no web libraries in ${_p}: run tools/web/build-deps.sh (./dev web does)")
endif()

# Every object shares the one threaded memory; exceptions are caught as on desktop.
add_compile_options(-pthread -fexceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-pthread -fexceptions)

function(fogbound_web_lib target file)
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES IMPORTED_LOCATION "${_p}/lib/${file}"
                                             INTERFACE_INCLUDE_DIRECTORIES "${_p}/include")
endfunction()

fogbound_web_lib(SDL2::SDL2 libSDL2.a)
set_property(TARGET SDL2::SDL2 APPEND PROPERTY INTERFACE_INCLUDE_DIRECTORIES "${_p}/include/SDL2")
fogbound_web_lib(fogbound_web_z libz.a)
fogbound_web_lib(PNG::PNG libpng16.a)
fogbound_web_lib(fogbound_web_freetype libfreetype.a)
fogbound_web_lib(fogbound_web_harfbuzz libharfbuzz.a)
fogbound_web_lib(PkgConfig::SDL2TTF libSDL2_ttf.a)
# Static archives resolve left to right: SDL2_ttf, then HarfBuzz, FreeType, libpng and zlib.
set_property(TARGET fogbound_web_harfbuzz PROPERTY INTERFACE_LINK_LIBRARIES fogbound_web_freetype)
set_property(TARGET fogbound_web_freetype PROPERTY INTERFACE_LINK_LIBRARIES fogbound_web_harfbuzz PNG::PNG)
set_property(TARGET PNG::PNG PROPERTY INTERFACE_LINK_LIBRARIES fogbound_web_z)
set_property(TARGET PkgConfig::SDL2TTF PROPERTY INTERFACE_LINK_LIBRARIES fogbound_web_harfbuzz
                                                fogbound_web_freetype SDL2::SDL2)
fogbound_web_lib(box2d::box2d libbox2d.a)
fogbound_web_lib(pugixml::pugixml libpugixml.a)
fogbound_web_lib(OpenSSL::Crypto libcrypto.a)
fogbound_web_lib(SQLite::SQLite3 libsqlite3.a)

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${_p}/include")
# spdlog and fmt compile into the game from their headers, as Debian's packages allow.
add_library(spdlog::spdlog INTERFACE IMPORTED GLOBAL)
set_target_properties(spdlog::spdlog PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${_p}/include"
  INTERFACE_COMPILE_DEFINITIONS "SPDLOG_FMT_EXTERNAL;FMT_HEADER_ONLY")
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)
set_target_properties(Threads::Threads PROPERTIES INTERFACE_LINK_OPTIONS "-pthread")
