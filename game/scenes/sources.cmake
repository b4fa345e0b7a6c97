list(APPEND GAME_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ui.cpp
  ${CMAKE_CURRENT_LIST_DIR}/card_template.cpp
  ${CMAKE_CURRENT_LIST_DIR}/game_scene.cpp)
