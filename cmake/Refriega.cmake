# Helpers shared by every library, test and benchmark of the project.

# ccache takes precompiled headers only when told their timestamps and defines may be trusted.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${CCACHE_PROGRAM})
endif()

# mold links the big sanitizer and test binaries much faster than ld.
find_program(RF_MOLD mold)
if(RF_MOLD)
  add_link_options(-fuse-ld=mold)
endif()

# Headers nearly every file reads (the JSON one comes with every component) are parsed once per tree:
# with GCC and clang every library shares one precompiled header and every test another (both take
# a header built for a target with the same flags). Only third-party and standard headers, so our
# own keep their include order.
set(RF_PRECOMPILED <algorithm> <cmath> <functional> <map> <memory> <optional> <string> <string_view>
    <unordered_map> <vector> <glm/glm.hpp> <glm/gtc/quaternion.hpp> <nlohmann/json.hpp>)
# GCC 12 optimising with a precompiled <string> now and then warns falsely of array bounds in a string
# concatenation (`std::string("...") + (c ? "a" : "b")`, inlined memcpy "forming offset [32, ...]").
# Such a file parses the headers as usual: set_source_files_properties(FILE PROPERTIES
# SKIP_PRECOMPILE_HEADERS ON) next to its target. Optimised trees precompile too: parsing is a third
# of every compile there.
option(REFRIEGA_PCH "Precompile the common headers" ON)
# Optimised trees build the tests' own code at -O1: the engine they test is the libraries' -O2 code,
# and a test file at -O2 (GoogleTest's macros, fixtures inlined) compiles a third longer.
set(RF_TEST_OPTIONS)
if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  set(RF_TEST_OPTIONS -O1)
endif()

function(rf_precompile target kind)
  if(NOT REFRIEGA_PCH)
    return()
  endif()
  set(headers ${RF_PRECOMPILED})
  if(kind STREQUAL "test")
    list(APPEND headers <gtest/gtest.h>)
  endif()
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_precompile_headers(${target} PRIVATE ${headers})
    return()
  endif()
  set(holder rf_pch_${kind})
  if(NOT TARGET ${holder})
    file(WRITE ${CMAKE_BINARY_DIR}/${holder}.cpp "// The precompiled header's own object.\n")
    add_library(${holder} OBJECT ${CMAKE_BINARY_DIR}/${holder}.cpp)
    target_compile_definitions(${holder} PRIVATE GLM_ENABLE_EXPERIMENTAL)
    if(kind STREQUAL "test")
      target_link_libraries(${holder} PRIVATE GTest::gtest)
      target_compile_options(${holder} PRIVATE ${RF_TEST_OPTIONS})
    else()
      target_compile_options(${holder} PRIVATE ${RF_LIBRARY_OPTIONS})
    endif()
    rf_warnings(${holder})
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
      # Else clang's header records its input's time, and one ccache brings from another tree (or
      # after the input was written anew) stops every file that reads it.
      target_compile_options(${holder} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
    endif()
    target_precompile_headers(${holder} PRIVATE ${headers})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${holder})
  # GCC refuses the header where a macro it was made with is missing (clang where one differs).
  target_compile_definitions(${target} PRIVATE GLM_ENABLE_EXPERIMENTAL)
endfunction()

# Warnings for our own code only (third-party headers are included as SYSTEM by their targets).
function(rf_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
  if(REFRIEGA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# rf_library(NAME SOURCES ... DEPS ...): one static library per platform area or game subsystem.
function(rf_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  target_compile_options(${name} PRIVATE ${RF_LIBRARY_OPTIONS})
  rf_warnings(${name})
  rf_precompile(${name} library)
endfunction()

# rf_test(NAME SOURCES ... DEPS ... [LABELS ...]): GoogleTest cases, each listed in ctest and run in
# its own process. Every rf_test of a tests folder links into that folder's one binary, test_<folder>:
# a link and a listing run per folder instead of per name. NAME is an object library of its sources,
# so settings made on NAME afterwards (target_compile_definitions ...) still reach them.
function(rf_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" folder "${folder}")
  set(binary test_${folder})
  # A source named by several rf_test lines of a folder is built once, or the link would see it twice.
  get_property(taken DIRECTORY PROPERTY RF_TEST_SOURCES)
  set(own)
  foreach(source ${ARG_SOURCES})
    get_filename_component(source ${source} ABSOLUTE)
    if(NOT source IN_LIST taken)
      list(APPEND own ${source})
      list(APPEND taken ${source})
    endif()
  endforeach()
  set_property(DIRECTORY PROPERTY RF_TEST_SOURCES ${taken})
  if(own)
    add_library(${name} OBJECT ${own})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_compile_definitions(${name} PRIVATE
      REFRIEGA_ASSETS="${PROJECT_SOURCE_DIR}/assets"
      REFRIEGA_BINARY="$<TARGET_FILE:refriega>")
    target_compile_options(${name} PRIVATE ${RF_TEST_OPTIONS})
    rf_warnings(${name})
    rf_precompile(${name} test)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} GTest::gtest GTest::gmock)
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
  if(NOT TARGET ${binary})
    add_executable(${binary})
    target_link_libraries(${binary} PRIVATE GTest::gtest GTest::gmock GTest::gtest_main)
    add_dependencies(${binary} refriega)
    # Listed once the whole folder is read, with every rf_test's labels.
    cmake_language(EVAL CODE "cmake_language(DEFER CALL rf_discover_tests ${binary})")
  endif()
  target_link_libraries(${binary} PRIVATE ${name})
  set_property(TARGET ${binary} APPEND PROPERTY RF_TEST_LABELS ${ARG_LABELS})
endfunction()

function(rf_discover_tests binary)
  get_property(labels TARGET ${binary} PROPERTY RF_TEST_LABELS)
  list(REMOVE_DUPLICATES labels)
  gtest_discover_tests(${binary} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${labels}")
endfunction()

# rf_bench(NAME SOURCES ... DEPS ...)
function(rf_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  target_compile_definitions(${name} PRIVATE REFRIEGA_ASSETS="${PROJECT_SOURCE_DIR}/assets")
  rf_warnings(${name})
endfunction()
