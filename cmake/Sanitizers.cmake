# AddressSanitizer + UndefinedBehaviorSanitizer for every target of ours, when asked for.
# Any report aborts the program, so that a test run cannot pass over one.
# The link flag is public: a static library passes it on to whatever links it,
# so an executable that is not sanitized itself still gets the runtime.
#
# With TV4182E_FUZZ (clang) the layers' code also gives libFuzzer its coverage
# feedback, so that the fuzzers in fuzz/ are built beside the sanitized tests
# rather than in a build of their own. The sanitizers' runtime answers the
# coverage calls in the tests, which have no fuzzer.
function(tv4182e_sanitize target)
  if(TV4182E_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(${target} PUBLIC -fsanitize=address,undefined)
  endif()
  if(TV4182E_FUZZ)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
endfunction()
