# Skeleton nodes with their data cache and slot textures; scroll layers and the
# page indicator.
list(APPEND ZOO_FRAMEWORK_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/QXScrollLayer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QXScrollLayerItems.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QXSkeletonAnimation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QXSkeletonDataCache.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QXSkeletonSlotTexture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QXTrackBar.cpp)
