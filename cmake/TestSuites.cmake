# Each GoogleTest suite of a test binary is one ctest test: the binary runs once per suite
# (--gtest_filter=<suite>.*) rather than once per test case. Starting a test binary (its libraries,
# a QApplication, the fonts) costs more than most of its cases, so this is what keeps the test run
# short; a suite's cases share their process as they do when the binary is run by hand.
#
# The suites are listed when ctest starts (from `<binary> --gtest_list_tests`, anew whenever the
# binary is newer than the list), as gtest_discover_tests' PRE_TEST mode does. One case of a suite
# is run on its own with the binary: `build/tests/test_core --gtest_filter=Suite.Case`.
#
# A run whose every case was skipped (GTEST_SKIP: a device or service this machine lacks) ends with
# exit code 77 (tests/common/test_main.cpp), which ctest reports as not run; a suite with a failed
# case fails whatever else it holds.

set(NEMRIX_SUITE_SKIP_CODE 77)

#   nemrix_test_suites(<target>)
function(nemrix_test_suites TARGET)
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${TARGET}_suites.cmake")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"set(NEMRIX_SUITES_TARGET [==[${TARGET}]==])
set(NEMRIX_SUITES_EXE [==[$<TARGET_FILE:${TARGET}>]==])
set(NEMRIX_SUITES_LIST [==[${CMAKE_CURRENT_BINARY_DIR}/${TARGET}_suites_list.cmake]==])
set(NEMRIX_SUITES_SKIP_CODE ${NEMRIX_SUITE_SKIP_CODE})
include([==[${PROJECT_SOURCE_DIR}/cmake/TestSuitesAdd.cmake]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
