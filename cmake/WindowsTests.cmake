# Windows test programs: cross-built GoogleTest executables that ctest runs under Wine.
#
# Each test program gets one Wine prefix of its own (copied once from the template), shared by its
# test cases; end-to-end tests that need a pristine machine ask wine-run for a fresh copy themselves.

include(GoogleTest)

set(WINE_RUN "${CMAKE_SOURCE_DIR}/scripts/wine-run")
set(WINE_PREFIXES "${CMAKE_BINARY_DIR}/wine-prefixes")

# add_windows_test(NAME sources... [LIBS libs...] [GUI] [ONE_AT_A_TIME gtest-filter] [DPI n])
#
# DPI shows the program's windows at n DPI (its prefix's LogPixels, wine-run --dpi); without it
# they are shown at 96.
#
# ONE_AT_A_TIME names the test cases (a --gtest_filter pattern) that share state of the whole
# prefix which no key or folder of their own can replace (the browser's start page, say): ctest
# runs them one after another, the other cases of the program side by side as usual.
function(add_windows_test name)
  cmake_parse_arguments(ARG "GUI" "ONE_AT_A_TIME;DPI" "LIBS" ${ARGN})
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  project_target(${name})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main ${ARG_LIBS})
  set(_dpi "")
  if(ARG_DPI)
    set(_dpi "--dpi;${ARG_DPI};")
  endif()
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
    "${WINE_RUN};--prefix;${WINE_PREFIXES}/${name};${_dpi}--no-wait;--host-program")
  if(ARG_ONE_AT_A_TIME)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 TEST_FILTER "${ARG_ONE_AT_A_TIME}"
      PROPERTIES LABELS "windows" TIMEOUT 300 RESOURCE_LOCK "${name}-shared-state")
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 TEST_FILTER "-${ARG_ONE_AT_A_TIME}"
      PROPERTIES LABELS "windows" TIMEOUT 300)
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
      PROPERTIES LABELS "windows" TIMEOUT 300)
  endif()
endfunction()
