list(APPEND GAME_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/card_coin.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tasks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/progress_parts.cpp)
