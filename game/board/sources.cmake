list(APPEND GAME_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/card_stack.cpp
  ${CMAKE_CURRENT_LIST_DIR}/card_recipe.cpp
  ${CMAKE_CURRENT_LIST_DIR}/recipe_book.cpp
  ${CMAKE_CURRENT_LIST_DIR}/progress_bar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/indicator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jump_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/destroy_by_time.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vanish_puff.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bezier_utils.cpp
  ${CMAKE_CURRENT_LIST_DIR}/debug_field.cpp
  ${CMAKE_CURRENT_LIST_DIR}/card_template.cpp
  ${CMAKE_CURRENT_LIST_DIR}/board_scene.cpp)
