# Shared build rules of the project.

set(ZOO_WARNINGS -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)

if(ZOO_SANITIZE STREQUAL "address")
  # float-cast-overflow: gcc's "undefined" leaves out reals that do not fit the
  # integer they are converted to (a reader given 1e30 or NaN).
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined,float-cast-overflow)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
elseif(ZOO_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(ZOO_SANITIZE)
  message(FATAL_ERROR "ZOO_SANITIZE must be empty, address or thread")
endif()
if(ZOO_SANITIZE)
  # Sanitizer builds exist to run the tests: -O1 compiles in about half the
  # time of -O2 under the instrumentation, and line tables (-g1) are all a
  # report's stack needs.
  foreach(lang C CXX)
    set(CMAKE_${lang}_FLAGS_RELWITHDEBINFO "-O1 -g1 -DNDEBUG")
  endforeach()
endif()

# ZOO_FUZZ: libFuzzer targets (fuzz/), clang only; everything is built with the
# fuzzer's coverage and address + undefined behaviour checks.
option(ZOO_FUZZ "Build the libFuzzer targets (configure with CC=clang CXX=clang++)" OFF)
if(ZOO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "ZOO_FUZZ needs clang: configure with CC=clang CXX=clang++")
  endif()
  if(ZOO_SANITIZE)
    message(FATAL_ERROR "ZOO_FUZZ brings its own sanitizers: leave ZOO_SANITIZE empty")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined
                      -fsanitize-ignorelist=${PROJECT_SOURCE_DIR}/fuzz/ubsan-ignore.txt)
  add_link_options(-fsanitize=address,undefined)
endif()

# zoo_library(NAME SOURCES ... DEPS ...): one static library of a layer or module.
# Headers are included from the repository root ("engine/base/Ref.h").
function(zoo_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${ZOO_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# zoo_test(NAME SOURCES ... DEPS ...): a GoogleTest executable registered with ctest.
function(zoo_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${ZOO_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} zoo_test_support GTest::gtest GTest::gmock)
  set(labels ${ARG_LABELS})
  if(NOT labels)
    set(labels unit)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
    PROPERTIES LABELS "${labels}")
endfunction()

# zoo_bench(NAME SOURCES ... DEPS ...): a Google Benchmark executable.
function(zoo_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
endfunction()
