# Content loading and checks: the data tables, the scene values and their cross-references.
list(APPEND GAME_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scene_values.cpp
  ${CMAKE_CURRENT_LIST_DIR}/content_check.cpp)
