list(APPEND GAME_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/card_stack.cpp
  ${CMAKE_CURRENT_LIST_DIR}/card_recipe.cpp
  ${CMAKE_CURRENT_LIST_DIR}/progress_bar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/board_parts.cpp)
