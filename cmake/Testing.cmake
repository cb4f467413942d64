# How a test is registered with CTest. Every test runs headless (Qt's
# offscreen platform). In the sanitizer build a test is named asan_<name>,
# carries the label "sanitized" and the sanitizers' options, so that one CTest
# run can hold both builds' tests (scripts/test.sh) and a plain `ctest` in
# either build folder runs its tests as the test command does.
#
# The sanitizer build is itself a test there (asan_build), which every other
# test of that build needs first: CTest builds it beside the other build's
# tests, the long soak among them, at a lower priority so that they keep
# their cadence. It prints the processor time it took.
if(TV4182E_SANITIZE)
  set(TV4182E_TEST_PREFIX asan_)
  add_test(NAME asan_build COMMAND bash -c
    "TIMEFORMAT='sanitizer build: %R s, %U s user, %S s system'; time nice cmake --build '${CMAKE_BINARY_DIR}'")
  set_tests_properties(asan_build PROPERTIES FIXTURES_SETUP sanitizer_build COST 500 TIMEOUT 3600)
else()
  set(TV4182E_TEST_PREFIX "")
endif()

# tv4182e_test(NAME COMMAND command...): add_test under the build's name.
function(tv4182e_test name)
  set(test ${TV4182E_TEST_PREFIX}${name})
  add_test(NAME ${test} ${ARGN})
  set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT QT_QPA_PLATFORM=offscreen)
  if(TV4182E_SANITIZE)
    # Any report aborts the test; tests/lsan.supp silences a system font
    # library, never our code.
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT
      ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
      UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
      LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0)
    set_property(TEST ${test} APPEND PROPERTY LABELS sanitized)
    set_property(TEST ${test} APPEND PROPERTY FIXTURES_REQUIRED sanitizer_build)
  endif()
endfunction()

# tv4182e_test_properties(NAME PROPERTY value...): set_tests_properties for a
# test added with tv4182e_test.
function(tv4182e_test_properties name)
  set_tests_properties(${TV4182E_TEST_PREFIX}${name} PROPERTIES ${ARGN})
endfunction()

# tv4182e_test_labels(NAME LABEL...): labels added to the test's others.
function(tv4182e_test_labels name)
  set_property(TEST ${TV4182E_TEST_PREFIX}${name} APPEND PROPERTY LABELS ${ARGN})
endfunction()
