# One INTERFACE target carries the warning flags; every target links it
# (through roz::flags). Warnings are on in every build; they stop the build
# only where asked (ROZ_WARNINGS_AS_ERRORS, on in the presets ./test uses), so
# another compiler, build type or set of flags that brings a new warning still
# builds.
add_library(roz_warnings INTERFACE)
target_compile_options(roz_warnings INTERFACE
  $<$<CXX_COMPILER_ID:GNU,Clang>:-Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
    -Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual -Wnull-dereference
    $<$<BOOL:${ROZ_WARNINGS_AS_ERRORS}>:-Werror>>)
