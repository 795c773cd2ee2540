# QXUtils: the framework's static services, one source per family.
list(APPEND ZOO_FRAMEWORK_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/QXUtils.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QXUtilsCurves.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QXUtilsFiles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QXUtilsGeometry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QXUtilsSound.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QXUtilsStrings.cpp)
