# Helpers shared by every library, test and benchmark of the project.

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
  rf_warnings(${name})
endfunction()

# rf_test(NAME SOURCES ... DEPS ... [LABELS ...]): one GoogleTest binary, its cases listed in ctest.
function(rf_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    REFRIEGA_ASSETS="${PROJECT_SOURCE_DIR}/assets"
    REFRIEGA_BINARY="$<TARGET_FILE:refriega>")
  add_dependencies(${name} refriega)
  rf_warnings(${name})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${ARG_LABELS}")
endfunction()

# rf_bench(NAME SOURCES ... DEPS ...)
function(rf_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  target_compile_definitions(${name} PRIVATE REFRIEGA_ASSETS="${PROJECT_SOURCE_DIR}/assets")
  rf_warnings(${name})
endfunction()
