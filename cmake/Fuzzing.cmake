# SPDX-License-Identifier: MIT
# -DROZ_BUILD_FUZZ=ON (clang only) instruments every target for libFuzzer's
# coverage feedback and builds them with AddressSanitizer and
# UndefinedBehaviorSanitizer; the fuzz targets themselves link libFuzzer's
# main (see fuzz/CMakeLists.txt).
option(ROZ_BUILD_FUZZ "Build the libFuzzer targets in fuzz/ (needs clang)" OFF)
if(ROZ_BUILD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ROZ_BUILD_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++-14")
  endif()
  if(NOT ROZ_SANITIZE)
    set(ROZ_SANITIZE ON CACHE BOOL "Build with AddressSanitizer and UndefinedBehaviorSanitizer" FORCE)
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
