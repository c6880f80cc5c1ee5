# yy_add_folder_library(<target> [DEPS ...]): the former name of yy_add_tier_library (cmake/YyTiers.cmake).
function(yy_add_folder_library target)
  yy_add_tier_library(${target} ${ARGN})
endfunction()

# Makes moc run again when a globbed source file is added or removed. Autogen does not notice a
# new header on its own in an incremental build, so when the list of sources changes its stamp is
# removed at configure time.
function(yy_autogen_follows_sources target srcs)
  string(JOIN "\n" listing ${srcs})
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
  set(previous "")
  if(EXISTS ${list_file})
    file(READ ${list_file} previous)
  endif()
  if(NOT previous STREQUAL listing)
    file(WRITE ${list_file} "${listing}")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
  endif()
endfunction()

# yy_test_code(<target>): test code is compiled without optimisation and with line tables only. The
# program's own libraries that the tests link are built exactly as for the program (the build type's
# flags); the test drivers are not part of the program, and at -O2 -g they cost most of the build.
function(yy_test_code target)
  target_compile_options(${target} PRIVATE -O0 -g1)
endfunction()

# yy_add_test_folder(<dir>): one GoogleTest executable, test_<folder>, for every .cpp under tests/<folder>/
# (its parts' subfolders too). It links the library of <folder> and the tiers below it, nothing above or
# beside; its sources compile in unity batches, as the folder libraries do, across its parts (names that
# would meet at file scope are the harness's or renamed; see docs/architecture.md).
function(yy_add_test_folder dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  if(NOT srcs)
    return()
  endif()
  list(SORT srcs)
  get_filename_component(folder ${dir} NAME)
  set(name test_${folder})
  yy_tier_of(${folder} tier)
  add_executable(${name} ${srcs})
  # The entry (gtest_main) and the precompiled header are the harness's, built once for all.
  target_link_libraries(${name} PRIVATE yy_gtest_main)
  yy_test_code(${name})
  yy_precompile_reuse(${name} yy_test_pch)
  if(folder STREQUAL "platform")
    target_link_libraries(${name} PRIVATE yy_testharness_platform yy_platform_widgets)
  else()
    # The test program sees what its folder's library sees, and that folder itself.
    yy_include_view(${name} ${tier} ${folder} view TESTS)
    target_include_directories(${name} PRIVATE ${view})
    target_link_libraries(${name} PRIVATE yy_testharness)
    yy_link_lower_tiers(${name} ${tier} PRIVATE)
    if(TARGET yy_${folder})
      target_link_libraries(${name} PRIVATE yy_${folder})
    endif()
  endif()
  yy_autogen_follows_sources(${name} "${srcs}")
  list(FILTER srcs INCLUDE REGEX "\\.cpp$")
  list(LENGTH srcs n_srcs)
  if(n_srcs GREATER 1)
    yy_unity(${name} BATCH ${YY_TEST_UNITY_BATCH})
  endif()
  # An entry (the tests of a suite) is given 600 s, or YY_TEST_TIMEOUT_<program> where its tests are
  # slow by nature.
  set(timeout 600)
  if(DEFINED YY_TEST_TIMEOUT_${name})
    set(timeout ${YY_TEST_TIMEOUT_${name}})
  endif()
  yy_discover_test_suites(${name} ${timeout})
endfunction()

# yy_ship_manual(<target>): the program's manual (resources/help/manual.html), which 软件帮助 opens
# beside the program, is copied beside <target> under its shipped name whenever it changes.
function(yy_ship_manual target)
  set(source ${CMAKE_SOURCE_DIR}/resources/help/manual.html)
  get_target_property(dir ${target} RUNTIME_OUTPUT_DIRECTORY)
  if(NOT dir)
    set(dir ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  set(shipped "${dir}/沐禾dizara系统操作说明.html")
  add_custom_command(OUTPUT ${shipped} COMMAND ${CMAKE_COMMAND} -E copy ${source} ${shipped} DEPENDS ${source}
                     COMMENT "Shipping the manual beside ${target}" VERBATIM)
  add_custom_target(${target}_manual DEPENDS ${shipped})
  add_dependencies(${target} ${target}_manual)
endfunction()

# One ctest entry per few short GoogleTest suites of a test program, per long suite and per slow test,
# listed when ctest starts (cmake/YyTestSuites.cmake says why). YY_TEST_ENTRIES=SUITE gives an entry
# per suite, CASE an entry per test, for picking single suites or tests with ctest -R. Every entry
# needs the suite's database cluster.
set(YY_TEST_ENTRIES BATCH CACHE STRING "ctest entries of the GoogleTest programs: BATCH, SUITE or CASE")
set_property(CACHE YY_TEST_ENTRIES PROPERTY STRINGS BATCH SUITE CASE)
function(yy_discover_test_suites target timeout)
  set(base ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites)
  set(slow_list ${CMAKE_SOURCE_DIR}/tests/slow_tests.txt)
  string(CONCAT content
    "if(EXISTS [==[$<TARGET_FILE:${target}>]==])\n"
    "  if(NOT EXISTS [==[${base}_tests.cmake]==] OR\n"
    "     NOT [==[${base}_tests.cmake]==] IS_NEWER_THAN [==[$<TARGET_FILE:${target}>]==] OR\n"
    "     NOT [==[${base}_tests.cmake]==] IS_NEWER_THAN [==[${slow_list}]==] OR\n"
    "     NOT [==[${base}_tests.cmake]==] IS_NEWER_THAN [==[${CMAKE_SOURCE_DIR}/cmake/YyTestSuites.cmake]==] OR\n"
    "     NOT [==[${base}_tests.cmake]==] IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\")\n"
    "    execute_process(COMMAND [==[${CMAKE_COMMAND}]==]\n"
    "      -D [==[TEST_EXECUTABLE=$<TARGET_FILE:${target}>]==]\n"
    "      -D [==[TEST_WORKING_DIR=${CMAKE_CURRENT_BINARY_DIR}]==]\n"
    "      -D [==[CTEST_FILE=${base}_tests.cmake]==]\n"
    "      -D [==[SLOW_LIST=${slow_list}]==]\n"
    "      -D [==[TIMEOUT=${timeout}]==]\n"
    "      -D [==[ENV=YY_TEST_CLUSTER=${YY_TEST_CLUSTER_DIR}]==]\n"
    "      -D [==[FIXTURE=pgcluster]==]\n"
    "      -D [==[GROUPING=${YY_TEST_ENTRIES}]==]\n"
    "      -P [==[${CMAKE_SOURCE_DIR}/cmake/YyTestSuites.cmake]==]\n"
    "      RESULT_VARIABLE rc)\n"
    "    if(NOT rc EQUAL 0)\n"
    "      file(REMOVE [==[${base}_tests.cmake]==])\n"
    "    endif()\n"
    "  endif()\n"
    "  if(EXISTS [==[${base}_tests.cmake]==])\n"
    "    include([==[${base}_tests.cmake]==])\n"
    "  else()\n"
    "    add_test(${target}_NOT_LISTED ${target}_NOT_LISTED)\n"
    "  endif()\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  file(GENERATE OUTPUT ${base}_include.cmake CONTENT "${content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${base}_include.cmake)
endfunction()
