# Drawing: the shader sprites, the pens and the drawing canvas, the 3D sprite.
list(APPEND ZOO_FRAMEWORK_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/QXCanvas.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QXPen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QXSprite3D.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QXSpriteShader.cpp)
