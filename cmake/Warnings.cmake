# Warnings are set per target, never globally.
function(tv4182e_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)
  if(TV4182E_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
