# AddressSanitizer + UndefinedBehaviorSanitizer for every target of ours, when asked for.
# Any report aborts the program, so that a test run cannot pass over one.
# The link flag is public: a static library passes it on to whatever links it,
# so an executable that is not sanitized itself still gets the runtime.
function(tv4182e_sanitize target)
  if(TV4182E_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(${target} PUBLIC -fsanitize=address,undefined)
  endif()
endfunction()
