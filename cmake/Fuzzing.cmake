# ROZ_BUILD_FUZZ (clang only) instruments every target for libFuzzer's
# coverage feedback through the INTERFACE target roz_fuzz_coverage, and builds
# them with the sanitizers (Sanitizers.cmake); the fuzz targets themselves
# link libFuzzer's main (see fuzz/CMakeLists.txt).
add_library(roz_fuzz_coverage INTERFACE)
if(ROZ_BUILD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ROZ_BUILD_FUZZ needs clang: configure with the fuzz preset "
                        "or -DCMAKE_CXX_COMPILER=clang++-14")
  endif()
  target_compile_options(roz_fuzz_coverage INTERFACE -fsanitize=fuzzer-no-link)
endif()
