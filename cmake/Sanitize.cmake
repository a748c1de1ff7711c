# Settings of a sanitizer tree that depend on the compiler.
include(CheckCXXSourceCompiles)

# Our code asks __SANITIZE_ADDRESS__ whether it runs under the address sanitizer, as GCC says;
# clang 14 says so only to __has_feature, so the tree tells it the same way.
set(CMAKE_REQUIRED_FLAGS -fsanitize=address)
set(CMAKE_REQUIRED_LINK_OPTIONS -fsanitize=address)
check_cxx_source_compiles("#ifndef __SANITIZE_ADDRESS__\n#error\n#endif\nint main() {}" RF_ASAN_MACRO)
unset(CMAKE_REQUIRED_FLAGS)
unset(CMAKE_REQUIRED_LINK_OPTIONS)
if(NOT RF_ASAN_MACRO)
  add_compile_definitions(__SANITIZE_ADDRESS__=1)
endif()

# The libraries, at -O1 even in a Debug tree, run the sanitizer tests in 40% of the time at -O0 and
# give the fuzzers more inputs a second, for a quarter more compile time; the tests' own code, run
# little but slow to compile optimised, stays as the build type says.
set(REFRIEGA_SANITIZE_LIBRARY_OPTIONS -O1 CACHE STRING "Extra compile options of the libraries in a sanitizer tree")
set(RF_LIBRARY_OPTIONS ${REFRIEGA_SANITIZE_LIBRARY_OPTIONS})

if(REFRIEGA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "REFRIEGA_FUZZ needs clang's libFuzzer: -DCMAKE_CXX_COMPILER=clang++-14")
  endif()
  # Coverage for the fuzzers in the libraries they link; the tests link the same libraries without
  # libFuzzer, where the sanitizer runtime answers its hooks. The tests' own code goes without: the
  # fuzzers never run it, and clang 14 fails to emit coverage for some of its coroutines.
  list(APPEND RF_LIBRARY_OPTIONS -fsanitize=fuzzer-no-link)
endif()
