# QXUtils: the platform bridge, platform services, screenshots and pixel tools.
list(APPEND ZOO_FRAMEWORK_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/QXJniStrings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QXUtilsBridge.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QXUtilsPixels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QXUtilsScreens.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QXUtilsServices.cpp)

# The native entries use the JDK's jni.h when there is one (Debian installs it
# under /usr/lib/jvm/<jdk>/include); without it a private declaration of the few
# JNI types stands in. Everything that includes framework/QXUtilsJni.h gets the
# same choice through zoo_framework's usage requirements. The global property
# ZOO_HAVE_JNI tells the rest of the build (the JNI platform side, the shared
# library and its Java test are built only with a JDK).
option(ZOO_USE_JNI "Build the native entries against the JDK's jni.h when one is found" ON)
add_library(zoo_framework_jni INTERFACE)
if(ZOO_USE_JNI)
  file(GLOB zoo_jdk_include_dirs LIST_DIRECTORIES true /usr/lib/jvm/*/include)
  list(SORT zoo_jdk_include_dirs)
  find_path(ZOO_JNI_INCLUDE_DIR jni.h
    HINTS $ENV{JAVA_HOME}/include
    PATHS /usr/lib/jvm/default-java/include ${zoo_jdk_include_dirs})
  find_path(ZOO_JNI_MD_INCLUDE_DIR jni_md.h
    HINTS ${ZOO_JNI_INCLUDE_DIR}/linux $ENV{JAVA_HOME}/include/linux
    NO_DEFAULT_PATH)
endif()
if(ZOO_USE_JNI AND ZOO_JNI_INCLUDE_DIR AND ZOO_JNI_MD_INCLUDE_DIR)
  message(STATUS "Platform bridge: jni.h from ${ZOO_JNI_INCLUDE_DIR}")
  target_include_directories(zoo_framework_jni SYSTEM INTERFACE ${ZOO_JNI_INCLUDE_DIR} ${ZOO_JNI_MD_INCLUDE_DIR})
  target_compile_definitions(zoo_framework_jni INTERFACE ZOO_HAVE_JNI=1)
  set_property(GLOBAL PROPERTY ZOO_HAVE_JNI ON)
else()
  message(STATUS "Platform bridge: no jni.h, using the framework's own JNI declarations")
  target_compile_definitions(zoo_framework_jni INTERFACE ZOO_HAVE_JNI=0)
  set_property(GLOBAL PROPERTY ZOO_HAVE_JNI OFF)
endif()
# zoo_framework is declared after the fragments are read.
cmake_language(DEFER CALL target_link_libraries zoo_framework PUBLIC zoo_framework_jni)
