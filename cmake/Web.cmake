# The page: the engine compiled to WebAssembly, configured with emcmake into
# build-web/ (scripts/deps.sh: roz_build_web).
option(ROZ_BUILD_WEB "Build the web page only (configure with emcmake)" OFF)
# -DROZ_BUILD_WEB=ON with the emscripten toolchain (emcmake): everything is
# compiled with WebAssembly's own exception handling, so the engine's errors
# are caught in the binding at no cost to the runs that raise none.
if(ROZ_BUILD_WEB)
  if(NOT EMSCRIPTEN)
    message(FATAL_ERROR "ROZ_BUILD_WEB needs the emscripten toolchain: configure with emcmake cmake")
  endif()
  add_compile_options(-fwasm-exceptions)
  add_link_options(-fwasm-exceptions)
endif()
