# Helpers shared by every module folder.
#
#   brim_module(<target> [DEPS <targets>...] [PUBLIC_LIBS <libs>...] [PRIVATE_LIBS <libs>...])
#     One static library from the *.cpp files of the calling folder and its internal/ folder.
#     Headers sit beside their sources and are included from the repository root
#     ("engine/core/GameObject.h").
#
#   brim_test(<name> SOURCES <files>... DEPS <targets>...)
#     One GoogleTest executable registered with ctest as <name>.
#
#   brim_bench(<name> SOURCES <files>... DEPS <targets>...)

set(BRIM_WARNINGS -Wall -Wextra)
# GCC 12 reports std::string concatenation under optimisation as overlapping copies
# (a known false positive of that release); nothing in our code is concerned.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND BRIM_WARNINGS -Wno-restrict)
endif()

# Our modules register types and components from static initialisers in their .cpp
# files, so every object file of a module must reach the executable: modules are
# always linked whole. Use brim_link for every link to one of our modules.
function(brim_whole_archive out)
  set(_items)
  foreach(_d IN LISTS ARGN)
    list(APPEND _items "$<LINK_LIBRARY:WHOLE_ARCHIVE,${_d}>")
  endforeach()
  set(${out} "${_items}" PARENT_SCOPE)
endfunction()

function(brim_link target)
  brim_whole_archive(_items ${ARGN})
  target_link_libraries(${target} PRIVATE ${_items})
endfunction()

function(brim_warnings target)
  target_compile_options(${target} PRIVATE ${BRIM_WARNINGS})
endfunction()

function(brim_module target)
  cmake_parse_arguments(ARG "" "" "DEPS;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp"
       "${CMAKE_CURRENT_SOURCE_DIR}/internal/*.cpp")
  file(GLOB _hdrs CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.h"
       "${CMAKE_CURRENT_SOURCE_DIR}/internal/*.h")
  if(NOT _srcs)
    # A header-only module still gets a library, so the link graph stays the same.
    file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/${target}_empty.cpp" "// ${target} has no sources of its own\n")
    set(_srcs "${CMAKE_CURRENT_BINARY_DIR}/${target}_empty.cpp")
  endif()
  brim_whole_archive(_deps ${ARG_DEPS})
  add_library(${target} STATIC ${_srcs} ${_hdrs})
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${target} PUBLIC ${_deps} ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  brim_warnings(${target})
endfunction()

option(BRIM_STRICT_TESTS "Fail the configure step when a test lists a missing source" ON)

function(brim_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT BRIM_STRICT_TESTS)
    foreach(_src IN LISTS ARG_SOURCES)
      if(NOT EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${_src}")
        message(STATUS "skipping ${name}: ${_src} is missing")
        # A stand-in target, so the folder's further commands still find it.
        file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/${name}_skipped.cpp" "int main() { return 0; }\n")
        add_executable(${name} "${CMAKE_CURRENT_BINARY_DIR}/${name}_skipped.cpp")
        return()
      endif()
    endforeach()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  brim_link(${name} ${ARG_DEPS})
  target_link_libraries(${name} PRIVATE brim_test_support GTest::gmock GTest::gtest)
  brim_warnings(${name})
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "BRIM_CONTENT_DIR=${BRIM_CONTENT_DIR};BRIM_DATA_DIR=${CMAKE_BINARY_DIR}/test-data/${name}"
    TIMEOUT 600)
endfunction()

function(brim_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  brim_link(${name} ${ARG_DEPS})
  target_link_libraries(${name} PRIVATE benchmark::benchmark benchmark::benchmark_main)
  target_compile_definitions(${name} PRIVATE BRIM_CONTENT_DIR_DEFAULT="${BRIM_CONTENT_DIR}")
  brim_warnings(${name})
endfunction()
