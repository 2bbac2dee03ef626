# SPDX-License-Identifier: MIT
# ROZ_BUILD_WEB (the preset web, with the emscripten toolchain) compiles every
# target with WebAssembly's own exception handling, so that the engine's
# errors are caught in the binding at no cost to the runs that raise none, and
# with WebAssembly's 128-bit vectors, to which emscripten translates the SSE2
# intrinsics of the engine's scanners. The flags sit on the INTERFACE target
# roz_web_flags.
add_library(roz_web_flags INTERFACE)
if(ROZ_BUILD_WEB)
  if(NOT EMSCRIPTEN)
    message(FATAL_ERROR "ROZ_BUILD_WEB needs the emscripten toolchain: use the preset web")
  endif()
  target_compile_options(roz_web_flags INTERFACE -fwasm-exceptions -msimd128 -msse2)
  target_link_options(roz_web_flags INTERFACE -fwasm-exceptions)
endif()
