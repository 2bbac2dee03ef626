# SPDX-License-Identifier: MIT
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

# Packaging. The project owns no web domain and no mail address, so none is
# built in: whoever publishes it sets these. An empty one leaves its field out
# (AppStream home page and screenshot, Debian Homepage, the copyright file's
# Source); the Debian package must name a maintainer, so without one it names
# an address under the reserved domain .invalid, which says that none was set.
set(ROZ_HOMEPAGE "" CACHE STRING "Web address of the project's home page (empty: none)")
set(ROZ_SCREENSHOT_URL "" CACHE STRING
    "Web address where docs/screenshot.png is served, for the AppStream metainfo (empty: none)")
set(ROZ_MAINTAINER "" CACHE STRING
    "Maintainer of the Debian package, as \"Name <e-mail>\" (empty: an address under .invalid)")
# The package is built by the project, not by Debian: its revision sorts
# before a distribution's own first one ("1~upstream" < "1"), and lintian takes
# it for no first upload to Debian, which would have to close a bug.
set(ROZ_DEBIAN_REVISION "1~upstream" CACHE STRING
    "Debian revision of the package (0.3.0-1~upstream; a distribution's own is 1)")
set(ROZ_ICON_SVG "${PROJECT_SOURCE_DIR}/window/icons/rozedazoz.svg"
    CACHE FILEPATH "Scalable icon of the window")

# Values an older version of the build wrote into a folder's cache itself
# (not a user's choice) that would now ship wrong: this configure reads the
# current default instead, leaving the cache entry as it is. The screenshot
# address on a domain the project does not own, and an icon path from before
# the window's folder moved (the package would lose its icons without a word).
if(ROZ_SCREENSHOT_URL MATCHES "^https://rozedazoz\\.cz/")
  set(ROZ_SCREENSHOT_URL "")
endif()
if(NOT EXISTS "${ROZ_ICON_SVG}" AND ROZ_ICON_SVG MATCHES "/app/icons/rozedazoz\\.svg$")
  set(ROZ_ICON_SVG "${PROJECT_SOURCE_DIR}/window/icons/rozedazoz.svg")
endif()

# The web page's browser tests (tests/web/).
set(ROZ_KUDRNEJ "${PROJECT_SOURCE_DIR}/build/bin/kudrnej"
    CACHE FILEPATH "The native kudrnej the page's runs are compared with")
set(ROZ_BROWSER_TEST_PYTHON "/usr/bin/python3"
    CACHE FILEPATH "The Python that has Selenium (Debian's python3-selenium)")
