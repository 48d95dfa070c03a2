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

function(brim_warnings target)
  target_compile_options(${target} PRIVATE ${BRIM_WARNINGS})
endfunction()

# Our modules register types and components from static initialisers in their .cpp
# files, so every object file of a module must reach the executable. Libraries link each
# other plainly; an executable (brim_link) links the whole closure of our static
# libraries once, inside one --whole-archive group, before the plain links.
function(brim_whole_archive out)
  set(${out} "${ARGN}" PARENT_SCOPE)
endfunction()

# Our static libraries reachable from `roots`, each once, in first-seen order.
function(brim_library_closure out)
  set(_seen)
  set(_todo ${ARGN})
  while(_todo)
    list(POP_FRONT _todo _t)
    if(NOT TARGET ${_t})
      continue()
    endif()
    get_target_property(_imported ${_t} IMPORTED)
    get_target_property(_type ${_t} TYPE)
    if(_imported OR NOT _type STREQUAL "STATIC_LIBRARY")
      continue()
    endif()
    list(FIND _seen ${_t} _at)
    if(NOT _at EQUAL -1)
      continue()
    endif()
    list(APPEND _seen ${_t})
    get_target_property(_deps ${_t} LINK_LIBRARIES)
    if(_deps)
      list(APPEND _todo ${_deps})
    endif()
  endwhile()
  set(${out} "${_seen}" PARENT_SCOPE)
endfunction()

function(brim_link target)
  brim_library_closure(_closure ${ARGN})
  set(_whole)
  foreach(_lib IN LISTS _closure)
    list(APPEND _whole "$<TARGET_FILE:${_lib}>")
  endforeach()
  if(_whole)
    target_link_libraries(${target} PRIVATE "-Wl,--whole-archive" ${_whole} "-Wl,--no-whole-archive")
    add_dependencies(${target} ${_closure})
  endif()
  target_link_libraries(${target} PRIVATE ${ARGN})
endfunction()

#   brim_module(<target> [RECURSIVE] [EXCLUDE <subfolders>...] [EXTRA_DIRS <folders>...]
#               [DEPS <targets>...] [PUBLIC_LIBS <libs>...] [PRIVATE_LIBS <libs>...])
#     RECURSIVE takes the sources of every folder below, except the EXCLUDE subfolders;
#     EXTRA_DIRS adds the sources below other folders (relative to the repository root).
function(brim_module target)
  cmake_parse_arguments(ARG "RECURSIVE" "" "DEPS;PUBLIC_LIBS;PRIVATE_LIBS;EXCLUDE;EXTRA_DIRS" ${ARGN})
  if(ARG_RECURSIVE)
    file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    file(GLOB_RECURSE _hdrs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
    foreach(_ex IN LISTS ARG_EXCLUDE)
      list(FILTER _srcs EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${_ex}/")
      list(FILTER _hdrs EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${_ex}/")
    endforeach()
  else()
    file(GLOB _srcs CONFIGURE_DEPENDS
         "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp"
         "${CMAKE_CURRENT_SOURCE_DIR}/internal/*.cpp")
    file(GLOB _hdrs CONFIGURE_DEPENDS
         "${CMAKE_CURRENT_SOURCE_DIR}/*.h"
         "${CMAKE_CURRENT_SOURCE_DIR}/internal/*.h")
  endif()
  foreach(_dir IN LISTS ARG_EXTRA_DIRS)
    file(GLOB_RECURSE _more_srcs CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${_dir}/*.cpp")
    file(GLOB_RECURSE _more_hdrs CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${_dir}/*.h")
    list(APPEND _srcs ${_more_srcs})
    list(APPEND _hdrs ${_more_hdrs})
  endforeach()
  if(NOT _srcs)
    # A header-only module still gets a library, so the link graph stays the same.
    file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/${target}_empty.cpp" "// ${target} has no sources of its own\n")
    set(_srcs "${CMAKE_CURRENT_BINARY_DIR}/${target}_empty.cpp")
  endif()
  add_library(${target} STATIC ${_srcs} ${_hdrs})
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  brim_warnings(${target})
  set_property(GLOBAL APPEND PROPERTY BRIM_ALL_MODULES ${target})
endfunction()

# Every module library known so far (for tests that load all content, say).
function(brim_all_modules out)
  get_property(_all GLOBAL PROPERTY BRIM_ALL_MODULES)
  set(${out} "${_all}" PARENT_SCOPE)
endfunction()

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
