# The node core: QXBase, layers, sprites, buttons, actions, tiled nodes and the
# program cache.
list(APPEND ZOO_FRAMEWORK_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/QXActions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QXBase.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QXBaseTouch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QXButton.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QXLayer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QXSprite.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QXSpriteShaderCache.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QXTiled.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QXUtilsCaptureFlags.cpp)
