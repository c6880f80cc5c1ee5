# Run by ctest before the tests (included through the folder's test include file): lists the tests of
# one GoogleTest program and declares one ctest entry per test suite, which runs every test of that
# suite in one start of the program. A start of a test program costs about 0.2 processor-seconds
# (the program's libraries, the application object, the platform plugin and its fonts) before its
# first test, and the server about 0.06 for its connections: with an entry per test that was about
# two fifths of the processor time of test_sales' and test_inventory's tests.
# A suite's entry is named "<suite>.* (<program>)" so that `ctest -R '^Suite\.'` still selects it; a failing test
# is named in the entry's output by GoogleTest ("[  FAILED  ] Suite.Test"), which --output-on-failure
# prints. The tests named in tests/slow_tests.txt (the long ones) each have an entry of their own,
# left out of their suite's, and every entry is given its expected seconds there (COST) so that ctest
# starts the long ones first.
#
# Variables: TEST_EXECUTABLE, TEST_WORKING_DIR, CTEST_FILE (written), SLOW_LIST, TIMEOUT, ENV (one
# NAME=value), FIXTURE, GROUPING (BATCH, SUITE for an entry per suite, or CASE for an entry per test).
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
                WORKING_DIRECTORY "${TEST_WORKING_DIR}"
                TIMEOUT 60
                OUTPUT_VARIABLE listing
                ERROR_VARIABLE listing_err
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cannot list the tests of ${TEST_EXECUTABLE} (${rc}):\n${listing}${listing_err}")
endif()

# Expected seconds of the slow tests: "seconds<TAB>Suite.Test" lines, '#' comments.
set(slow_names "")
if(EXISTS "${SLOW_LIST}")
  file(STRINGS "${SLOW_LIST}" slow_lines REGEX "^[0-9]")
  foreach(line IN LISTS slow_lines)
    if(line MATCHES "^([0-9.]+)[ \t]+([^ \t]+)\\.\\*$")
      set(suite_cost_${CMAKE_MATCH_2} ${CMAKE_MATCH_1})
    elseif(line MATCHES "^([0-9.]+)[ \t]+([^ \t]+)$")
      set(cost_${CMAKE_MATCH_2} ${CMAKE_MATCH_1})
      list(APPEND slow_names ${CMAKE_MATCH_2})
    endif()
  endforeach()
endif()

string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
set(suite "")
foreach(line IN LISTS lines)
  # "Suite." (a "  # TypeParam = ..." may follow) starts a suite; "  Test" (a "  # GetParam() = ..."
  # may follow) is one of its tests. Disabled tests are not run by a suite's filter either.
  string(REGEX REPLACE " +#.*" "" line "${line}")
  if(line MATCHES "^([^ ]+)\\.$")
    set(suite "${CMAKE_MATCH_1}")
    if(NOT suite MATCHES "^DISABLED_")
      list(APPEND suites "${suite}")
      set(tests_${suite} "")
    endif()
  elseif(line MATCHES "^  ([^ ]+)$")
    # (A later MATCHES clears CMAKE_MATCH_1.)
    set(test "${CMAKE_MATCH_1}")
    if(NOT suite STREQUAL "" AND NOT suite MATCHES "^DISABLED_" AND NOT test MATCHES "^DISABLED_")
      list(APPEND tests_${suite} "${test}")
    endif()
  endif()
endforeach()

set(out "")
# Entry names are unique across the programs (two programs may have suites of one name, and ctest
# takes a name for one test): the program's name follows in brackets.
get_filename_component(program "${TEST_EXECUTABLE}" NAME)
macro(_yy_entry entry filter cost)
  set(name "${entry} (${program})")
  string(APPEND out "add_test([==[${name}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${filter}]==])\n"
         "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${TEST_WORKING_DIR}]==]"
         " FIXTURES_REQUIRED ${FIXTURE} ENVIRONMENT [==[${ENV}]==] TIMEOUT ${TIMEOUT}"
         " COST ${cost})\n")
endmacro()

# With GROUPING BATCH, kBatch short suites in a row (those not named in the slow list; their slow tests
# left out) are run by one entry, "A.*:B.*:... (<program>)": each start of a program also opens a connection of its own to the
# server for making and dropping the tests' databases, and on a loaded two-core machine a start and its
# connection cost more than the tests of a small suite.
set(kBatch 4)
set(batch_filters "")
set(batch_left_out "")
macro(_yy_flush_batch)
  if(batch_filters)
    string(REPLACE ";" ":" batch_name "${batch_filters}")
    set(batch_filter "${batch_name}")
    if(batch_left_out)
      string(REPLACE ";" ":" left "${batch_left_out}")
      string(APPEND batch_filter "-${left}")
    endif()
    _yy_entry("${batch_name}" "${batch_filter}" 0)
  endif()
  set(batch_filters "")
  set(batch_left_out "")
endmacro()

foreach(suite IN LISTS suites)
  if(GROUPING STREQUAL "CASE")
    foreach(t IN LISTS tests_${suite})
      set(cost 0)
      if(DEFINED cost_${suite}.${t})
        set(cost ${cost_${suite}.${t}})
      endif()
      _yy_entry("${suite}.${t}" "${suite}.${t}" ${cost})
    endforeach()
    continue()
  endif()
  set(alone "")
  set(rest 0)
  set(cost 0)
  foreach(t IN LISTS tests_${suite})
    if("${suite}.${t}" IN_LIST slow_names)
      list(APPEND alone "${suite}.${t}")
    else()
      math(EXPR rest "${rest} + 1")
      if(DEFINED suite_cost_${suite})
        set(cost ${suite_cost_${suite}})
      endif()
    endif()
  endforeach()
  if(rest GREATER 0 AND GROUPING STREQUAL "BATCH" AND NOT DEFINED suite_cost_${suite})
    list(APPEND batch_filters "${suite}.*")
    list(APPEND batch_left_out ${alone})
    list(LENGTH batch_filters batch_size)
    if(batch_size GREATER_EQUAL kBatch)
      _yy_flush_batch()
    endif()
  elseif(rest GREATER 0)
    if(alone)
      string(REPLACE ";" ":" left_out "${alone}")
      _yy_entry("${suite}.*" "${suite}.*-${left_out}" ${cost})
    else()
      _yy_entry("${suite}.*" "${suite}.*" ${cost})
    endif()
  endif()
  foreach(t IN LISTS alone)
    _yy_entry("${t}" "${t}" ${cost_${t}})
  endforeach()
endforeach()
_yy_flush_batch()

file(WRITE "${CTEST_FILE}" "${out}")
