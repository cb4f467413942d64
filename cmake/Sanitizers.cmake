# AddressSanitizer + UndefinedBehaviorSanitizer for every target of ours, when asked for.
function(tv4182e_sanitize target)
  if(TV4182E_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()
