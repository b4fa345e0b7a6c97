list(APPEND GAME_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/card_fight.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fight.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bolt.cpp
  ${CMAKE_CURRENT_LIST_DIR}/monster.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/combat_scene.cpp)
