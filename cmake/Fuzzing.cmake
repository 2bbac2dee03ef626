# SPDX-License-Identifier: MIT
# ROZ_BUILD_FUZZ (clang only) instruments every target for libFuzzer's
# coverage feedback through the INTERFACE target roz_fuzz_coverage, and builds
# them with the sanitizers (Sanitizers.cmake); the fuzz targets themselves
# link libFuzzer's main (see fuzz/CMakeLists.txt).
add_library(roz_fuzz_coverage INTERFACE)
if(ROZ_BUILD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ROZ_BUILD_FUZZ needs clang: configure with the fuzz preset "
                        "or -DCMAKE_CXX_COMPILER=clang++ (Debian: apt install clang libclang-rt-dev)")
  endif()
  # libFuzzer and the sanitizers' runtimes come apart from the compiler
  # (Debian's libclang-rt-N-dev for clang N): say so at configure time rather
  # than fail at the first link.
  include(CheckCXXSourceCompiles)
  set(CMAKE_REQUIRED_FLAGS "-fsanitize=fuzzer,address,undefined")
  set(CMAKE_REQUIRED_LINK_OPTIONS "-fsanitize=fuzzer,address,undefined")
  check_cxx_source_compiles([[
    #include <cstddef>
    #include <cstdint>
    extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }
  ]] ROZ_HAVE_LIBFUZZER)
  unset(CMAKE_REQUIRED_FLAGS)
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
  if(NOT ROZ_HAVE_LIBFUZZER)
    string(REGEX MATCH "^[0-9]+" _clang_major "${CMAKE_CXX_COMPILER_VERSION}")
    message(FATAL_ERROR "clang ${CMAKE_CXX_COMPILER_VERSION} (${CMAKE_CXX_COMPILER}) cannot link "
                        "libFuzzer with AddressSanitizer and UndefinedBehaviorSanitizer: its runtime "
                        "libraries are missing (Debian: apt install libclang-rt-${_clang_major}-dev, "
                        "or libclang-rt-dev for the default clang)")
  endif()
  target_compile_options(roz_fuzz_coverage INTERFACE -fsanitize=fuzzer-no-link)
endif()
