# Warnings are set per target, never globally.
function(tv4182e_warnings target)
  # -Winvalid-pch: a precompiled header the compiler cannot take is an error,
  # not a silent slowdown.
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion
                                           -Winvalid-pch)
  if(TV4182E_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
