# Read by ctest (through the include file nemrix_test_suites() writes): lists the suites of one
# test binary when the binary is newer than the list, and adds one test per suite.
#   NEMRIX_SUITES_TARGET, NEMRIX_SUITES_EXE, NEMRIX_SUITES_LIST, NEMRIX_SUITES_SKIP_CODE
if(NOT EXISTS "${NEMRIX_SUITES_EXE}")
  # Not built: one test that fails and says so.
  add_test("${NEMRIX_SUITES_TARGET}_NOT_BUILT" "${NEMRIX_SUITES_TARGET}_NOT_BUILT")
  return()
endif()

if(NOT EXISTS "${NEMRIX_SUITES_LIST}" OR "${NEMRIX_SUITES_EXE}" IS_NEWER_THAN "${NEMRIX_SUITES_LIST}")
  execute_process(COMMAND "${NEMRIX_SUITES_EXE}" --gtest_list_tests
                  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE failed TIMEOUT 60)
  if(failed)
    message(FATAL_ERROR "${NEMRIX_SUITES_EXE} --gtest_list_tests failed (${failed}):\n${errors}")
  endif()
  # Suite lines start in the first column and end in a point (a parameterised or typed suite may
  # carry a comment after it); the cases below them are indented.
  string(REPLACE ";" "," listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(body "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.( .*)?$")
      set(suite "${CMAKE_MATCH_1}")
      string(APPEND body
        "add_test([==[${suite}]==] [==[${NEMRIX_SUITES_EXE}]==] [==[--gtest_filter=${suite}.*]==])\n"
        "set_tests_properties([==[${suite}]==] PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen "
        "TIMEOUT 600 SKIP_RETURN_CODE ${NEMRIX_SUITES_SKIP_CODE})\n"
        "list(APPEND NEMRIX_SUITES_SEEN_HERE [==[${suite}]==])\n")
    endif()
  endforeach()
  file(WRITE "${NEMRIX_SUITES_LIST}.tmp" "${body}")
  file(RENAME "${NEMRIX_SUITES_LIST}.tmp" "${NEMRIX_SUITES_LIST}")
endif()

set(NEMRIX_SUITES_SEEN_HERE "")
include("${NEMRIX_SUITES_LIST}")
# Two binaries with a suite of one name would give two tests of one name: the second is reported.
foreach(suite IN LISTS NEMRIX_SUITES_SEEN_HERE)
  list(FIND NEMRIX_SUITES_SEEN "${suite}" at)
  if(NOT at EQUAL -1)
    add_test("${suite}_IN_TWO_BINARIES" "${suite}_IN_TWO_BINARIES")
  endif()
endforeach()
list(APPEND NEMRIX_SUITES_SEEN ${NEMRIX_SUITES_SEEN_HERE})
