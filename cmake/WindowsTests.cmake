# Windows test programs: cross-built GoogleTest executables that ctest runs under Wine.
#
# Each test program gets one Wine prefix of its own (copied once from the template), shared by its
# test cases; end-to-end tests that need a pristine machine ask wine-run for a fresh copy themselves.

include(GoogleTest)

set(WINE_RUN "${CMAKE_SOURCE_DIR}/scripts/wine-run")
set(WINE_PREFIXES "${CMAKE_BINARY_DIR}/wine-prefixes")

# add_windows_test(NAME sources... [LIBS libs...] [GUI])
function(add_windows_test name)
  cmake_parse_arguments(ARG "GUI" "" "LIBS" ${ARGN})
  add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
  project_target(${name})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
    "${WINE_RUN};--prefix;${WINE_PREFIXES}/${name};--no-wait;--host-program")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
    PROPERTIES LABELS "windows" TIMEOUT 300)
endfunction()
