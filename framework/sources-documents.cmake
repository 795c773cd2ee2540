# Scene documents: the document layer with its two layouts, document timelines
# and the threaded preloader.
list(APPEND ZOO_FRAMEWORK_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/QXActionTimeline.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QXLayerJson.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QXLayerJson1x.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QXLayerJson2x.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QXLayerJsonParse.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QXLayerJsonPreload.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QXLayerJsonPreloadScan.cpp)
