# The page: the engine compiled to WebAssembly, configured with emcmake into
# build-web/ (scripts/deps.sh: roz_build_web).
option(ROZ_BUILD_WEB "Build the web page only (configure with emcmake)" OFF)
# -DROZ_BUILD_WEB=ON with the emscripten toolchain (emcmake): everything is
# compiled with WebAssembly's own exception handling, so the engine's errors
# are caught in the binding at no cost to the runs that raise none; and with
# WebAssembly's vector instructions.
if(ROZ_BUILD_WEB)
  if(NOT EMSCRIPTEN)
    message(FATAL_ERROR "ROZ_BUILD_WEB needs the emscripten toolchain: configure with emcmake cmake")
  endif()
  add_compile_options(-fwasm-exceptions)
  add_link_options(-fwasm-exceptions)
  # WebAssembly's 128-bit vectors, with emscripten's translation of the SSE2
  # intrinsics the engine's scanners use where the compiler has them.
  add_compile_options(-msimd128 -msse2)
endif()
