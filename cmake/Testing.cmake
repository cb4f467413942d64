# How a test is registered with CTest. Every test runs headless (Qt's
# offscreen platform). In the sanitizer build a test is named asan_<name>,
# carries the label "sanitized" and the sanitizers' options, so that one CTest
# run can hold both builds' tests (scripts/test.sh) and a plain `ctest` in
# either build folder runs its tests as the test command does.
#
# Each build is itself a test there, which every other test of that build
# needs first. The test command builds only the soak before CTest starts, so
# that the soak, the longest test and mostly waiting, starts at once; CTest
# builds the rest of both beside it (gcc_build and asan_build), at a lower
# priority so that the soak keeps its cadence. After a whole build, gcc_build
# finds nothing to do. Each prints the processor time it took.
function(tv4182e_build_test name fixture label niceness)
  add_test(NAME ${name} COMMAND bash -c
    "TIMEFORMAT='${label}: %R s, %U s user, %S s system'; time nice -n ${niceness} cmake --build '${CMAKE_BINARY_DIR}'")
  # The upward-include probes build in the same folder: one build at a time.
  set_tests_properties(${name} PROPERTIES FIXTURES_SETUP ${fixture} COST 500 TIMEOUT 3600
    RESOURCE_LOCK "build folder ${CMAKE_BINARY_DIR}")
endfunction()

if(TV4182E_SANITIZE)
  set(TV4182E_TEST_PREFIX asan_)
  set(TV4182E_BUILD_FIXTURE sanitizer_build)
  tv4182e_build_test(asan_build sanitizer_build "sanitizer build" 10)
else()
  set(TV4182E_TEST_PREFIX "")
  set(TV4182E_BUILD_FIXTURE gcc_build)
  tv4182e_build_test(gcc_build gcc_build "g++ build" 5)
endif()

# tv4182e_test(NAME COMMAND command...): add_test under the build's name.
function(tv4182e_test name)
  set(test ${TV4182E_TEST_PREFIX}${name})
  add_test(NAME ${test} ${ARGN})
  set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT QT_QPA_PLATFORM=offscreen)
  # One locale whatever the machine's, so that the window a test starts is
  # Chinese and numbers read alike; a test of another language sets its own.
  set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT_MODIFICATION
    LC_ALL=set:C.UTF-8 LANG=set:C.UTF-8 LANGUAGE=unset: LC_MESSAGES=unset:)
  if(TV4182E_SANITIZE)
    # Any report aborts the test; tests/lsan.supp silences a system font
    # library, never our code.
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT
      ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
      UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
      LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0)
    set_property(TEST ${test} APPEND PROPERTY LABELS sanitized)
  endif()
  set_property(TEST ${test} APPEND PROPERTY FIXTURES_REQUIRED ${TV4182E_BUILD_FIXTURE})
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
