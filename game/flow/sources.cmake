list(APPEND GAME_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/card_feed.cpp
  ${CMAKE_CURRENT_LIST_DIR}/coach.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings_screen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/day_cycle.cpp
  ${CMAKE_CURRENT_LIST_DIR}/day_steps.cpp
  ${CMAKE_CURRENT_LIST_DIR}/game_over.cpp
  ${CMAKE_CURRENT_LIST_DIR}/notices.cpp
  ${CMAKE_CURRENT_LIST_DIR}/save_load.cpp
  ${CMAKE_CURRENT_LIST_DIR}/save_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/save_worker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/export_scene_info.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screen_controls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screens.cpp
  ${CMAKE_CURRENT_LIST_DIR}/camera_controller.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/flow_scene.cpp)
