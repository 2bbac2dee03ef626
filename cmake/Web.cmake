# SPDX-License-Identifier: MIT
# ROZ_BUILD_WEB (the preset web, with the emscripten toolchain) compiles every
# target with WebAssembly's own exception handling, so that the engine's
# errors are caught in the binding at no cost to the runs that raise none, and
# with WebAssembly's 128-bit vectors, to which emscripten translates the SSE2
# intrinsics of the engine's scanners, and with its bulk memory instructions,
# so that the compiler turns every copy and move of a run-time length into one
# memory.copy (or memory.fill), which the browser runs as its own native copy,
# not the C library's loop of four-byte words: the engine moves the text's
# tail after each replacement, and these moves were most of the WebAssembly
# run's distance from native. Bulk memory runs in Chromium since 2019 and in
# Firefox and Safari since 2020 and 2021, before their vectors. The link is
# told the vector and bulk memory features too, so that the optimiser after
# it keeps their instructions. The flags sit on the INTERFACE target
# roz_web_flags.
add_library(roz_web_flags INTERFACE)
if(ROZ_BUILD_WEB)
  if(NOT EMSCRIPTEN)
    message(FATAL_ERROR "ROZ_BUILD_WEB needs the emscripten toolchain: use the preset web")
  endif()
  target_compile_options(roz_web_flags INTERFACE -fwasm-exceptions -msimd128 -msse2 -mbulk-memory)
  target_link_options(roz_web_flags INTERFACE -fwasm-exceptions -msimd128 -mbulk-memory)
endif()
