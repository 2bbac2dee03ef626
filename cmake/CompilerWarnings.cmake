# One INTERFACE target carries the warning flags; every target links it.
add_library(roz_warnings INTERFACE)
add_library(roz::warnings ALIAS roz_warnings)
option(ROZ_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" ON)
target_compile_options(roz_warnings INTERFACE
  $<$<CXX_COMPILER_ID:GNU,Clang>:-Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
    -Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual -Wnull-dereference
    $<$<BOOL:${ROZ_WARNINGS_AS_ERRORS}>:-Werror>>)
