# The action kinds and eases, added to zoo_engine_scene by ../CMakeLists.txt.
set(ZOO_SCENE_ACTION_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/Animation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CompositeActions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Ease.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EaseActions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/InstantActions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MoveActions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PropertyActions.cpp)
