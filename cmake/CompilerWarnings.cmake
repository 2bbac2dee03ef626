# SPDX-License-Identifier: MIT
# One INTERFACE target carries the warning flags; every target links it.
# Warnings are on in every build; they stop the build only where asked
# (-DROZ_WARNINGS_AS_ERRORS=ON, as ./test and CI do), so another compiler,
# build type or set of flags that brings a new warning still builds.
add_library(roz_warnings INTERFACE)
add_library(roz::warnings ALIAS roz_warnings)
option(ROZ_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)
target_compile_options(roz_warnings INTERFACE
  $<$<CXX_COMPILER_ID:GNU,Clang>:-Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
    -Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual -Wnull-dereference
    $<$<BOOL:${ROZ_WARNINGS_AS_ERRORS}>:-Werror>>)
