# yy_add_folder_library(<target> [DEPS ...])
# Every .cpp/.h below the current source dir becomes part of the library (except main.cpp).
function(yy_add_folder_library target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  add_library(${target} STATIC ${srcs})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  yy_autogen_follows_sources(${target} "${srcs}")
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

# yy_add_test_dir_flat(<dir>): one GoogleTest executable for the .cpp files directly in <dir>.
function(yy_add_test_dir_flat dir)
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  if(NOT srcs)
    return()
  endif()
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/tests ${dir})
  string(REPLACE "/" "_" name "test_${rel}")
  add_executable(${name} ${srcs} ${CMAKE_SOURCE_DIR}/tests/harness/gtest_main.cpp)
  target_link_libraries(${name} PRIVATE yy_testharness yy_all)
  yy_autogen_follows_sources(${name} "${srcs}")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES FIXTURES_REQUIRED pgcluster
               ENVIRONMENT "YY_TEST_CLUSTER=${YY_TEST_CLUSTER_DIR}"
               TIMEOUT 300)
endfunction()
