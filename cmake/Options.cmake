# Every ROZ_* option of the build, in one place. Give them with -D or through
# a preset of CMakePresets.json (default, sanitizers, fuzz); none is ever
# overwritten by the build itself, so a value given on the next configure
# takes effect in the same build folder.

# What is built.
option(ROZ_BUILD_WINDOW "Build the window (needs Qt 6)" ON)
option(ROZ_BUILD_TESTS "Build the tests" ON)
option(ROZ_BUILD_BENCHMARKS "Build engine_bench (needs Google Benchmark)" ON)
option(ROZ_BUILD_FUZZ "Build the libFuzzer targets in fuzz/ (needs clang; implies ROZ_SANITIZE)" OFF)
# The web page alone (the engine in WebAssembly, web/), with the emscripten
# toolchain: the preset web.
option(ROZ_BUILD_WEB "Build the web page only (needs the emscripten toolchain)" OFF)

# How it is built (the flags sit on INTERFACE targets every target links, see
# CompilerWarnings.cmake, Sanitizers.cmake and Fuzzing.cmake).
option(ROZ_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)
option(ROZ_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
set(ROZ_FUZZ_SECONDS 20 CACHE STRING "Seconds each fuzz target runs in ctest")

# Packaging.
set(ROZ_SCREENSHOT_URL "https://rozedazoz.cz/screenshot.png"
    CACHE STRING "Web address of docs/screenshot.png named in the AppStream metainfo")
set(ROZ_ICON_SVG "${PROJECT_SOURCE_DIR}/window/icons/rozedazoz.svg"
    CACHE FILEPATH "Scalable icon of the window")

# The web page's browser tests (tests/web/).
set(ROZ_KUDRNEJ "${PROJECT_SOURCE_DIR}/build/bin/kudrnej"
    CACHE FILEPATH "The native kudrnej the page's runs are compared with")
set(ROZ_BROWSER_TEST_PYTHON "/usr/bin/python3"
    CACHE FILEPATH "The Python that has Selenium (Debian's python3-selenium)")
