list(APPEND GAME_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ad.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ad_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/buy_btn.cpp
  ${CMAKE_CURRENT_LIST_DIR}/card_array.cpp
  ${CMAKE_CURRENT_LIST_DIR}/card_coin.cpp
  ${CMAKE_CURRENT_LIST_DIR}/formula_item.cpp
  ${CMAKE_CURRENT_LIST_DIR}/list_scroll.cpp
  ${CMAKE_CURRENT_LIST_DIR}/local_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pack_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/progress_lookup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/progress_scene.cpp
  ${CMAKE_CURRENT_LIST_DIR}/task_lists.cpp
  ${CMAKE_CURRENT_LIST_DIR}/task_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tasks.cpp)
