# ROZ_SANITIZE (and ROZ_BUILD_FUZZ, which needs it) builds every target with
# AddressSanitizer and UndefinedBehaviorSanitizer; any report aborts the
# program. The flags sit on the INTERFACE target roz_sanitizers.
add_library(roz_sanitizers INTERFACE)
if(ROZ_SANITIZE OR ROZ_BUILD_FUZZ)
  target_compile_options(roz_sanitizers INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(roz_sanitizers INTERFACE -fsanitize=address,undefined -fno-sanitize-recover=all)
endif()
