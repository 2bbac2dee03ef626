# SPDX-License-Identifier: MIT
# kudrnej links the C++ library and the compiler's support library statically:
# a filter started once per file or pipe spends much of a short run in the
# dynamic loader, binding the C++ library's symbols and faulting in its pages.
# The window stays dynamic (Qt links the shared C++ library itself). Off with
# the sanitizers and fuzzing (their runtimes expect the shared libraries), in
# builds without optimisation and in the web build.
if(ROZ_SANITIZE OR ROZ_BUILD_FUZZ OR EMSCRIPTEN OR CMAKE_BUILD_TYPE STREQUAL "Debug"
   OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(_roz_static_runtime_default OFF)
else()
  set(_roz_static_runtime_default ON)
endif()
option(ROZ_STATIC_RUNTIME "Link kudrnej with the C++ runtime statically (-static-libstdc++ -static-libgcc)"
       ${_roz_static_runtime_default})

# roz_link_runtime_statically(target): the link options above on one program.
function(roz_link_runtime_statically target)
  if(ROZ_STATIC_RUNTIME)
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
endfunction()
