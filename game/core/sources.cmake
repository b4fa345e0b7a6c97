list(APPEND GAME_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/advert_allowance.cpp
  ${CMAKE_CURRENT_LIST_DIR}/card.cpp
  ${CMAKE_CURRENT_LIST_DIR}/game_controller.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fog_assert.cpp
  ${CMAKE_CURRENT_LIST_DIR}/free_spot.cpp)
include(${CMAKE_CURRENT_LIST_DIR}/content.cmake)
