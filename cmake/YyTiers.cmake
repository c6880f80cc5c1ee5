# The tiers of the program (docs/architecture.md), enforced by the build.
#
#     app/  ->  the subsystems  ->  appkit/  ->  core/  ->  platform/
#
# The subsystems (finance, repair, shell, purchasing, sales, inventory, members, masterdata,
# printing) are siblings of one tier: none of them includes or links another. A sibling's window
# opens through the window registry by name; a sibling's service is reached through a hook that
# the kit declares and that subsystem installs (appkit/PrintDispatch.h, appkit/ShellHooks.h, ...).
# Only app/ sees them all.
#
# Every folder library sees only the folders of the tiers below its own, plus its own folder: it
# compiles against an "include view", a directory in the build tree that holds links to exactly
# those folders, and it links exactly the libraries of the lower tiers. An include of a sibling
# ("sales/" from "shell/") or of a higher tier ("appkit/" from "core/") therefore fails to compile.
# The test tier_rule (tests/tier_rule.cmake) holds this table and every view to that rule.
#
# A new subsystem folder needs nothing but its CMakeLists.txt with one line:
#
#     yy_add_tier_library(yy_masterdata)
#
# (tier and folder follow from the folder's name in YY_TIERS). Its tests go to tests/masterdata/...;
# each folder there becomes one test program that links yy_masterdata and what lies below it.

# folder:tier, from the bottom. A folder missing on disk is skipped.
set(YY_TIERS
    platform:0
    core:1
    appkit:2
    finance:3 repair:3 shell:3 purchasing:3 sales:3 inventory:3 members:3 masterdata:3 printing:3
    app:4)

# The parts of platform/ that use Qt Widgets (library yy_platform_widgets). core/ and the widget-free
# platform library do not see them: from appkit/ up everything of platform/ is in reach.
set(YY_PLATFORM_WIDGET_DIRS widgets report/widgets)
set(YY_PLATFORM_WIDGET_FILES MsgBox EnterPressesButton)
set(YY_PLATFORM_WIDGET_PARTS ${YY_PLATFORM_WIDGET_DIRS})
foreach(f ${YY_PLATFORM_WIDGET_FILES})
  list(APPEND YY_PLATFORM_WIDGET_PARTS ${f}.h ${f}.cpp)
endforeach()
string(JOIN "|" _dirs ${YY_PLATFORM_WIDGET_DIRS})
string(JOIN "|" _files ${YY_PLATFORM_WIDGET_FILES})
# The sources of that part, as a regular expression over paths.
set(YY_PLATFORM_WIDGET_REGEX "/platform/(${_dirs})/|/platform/(${_files})\\.(h|cpp)$")
set(YY_WIDGETS_FROM_TIER 2)

set(YY_VIEW_ROOT ${CMAKE_BINARY_DIR}/include-views)

# yy_tier_of(<folder> <out-var>): the tier of a folder; fails for a folder outside the table.
function(yy_tier_of folder out)
  foreach(entry ${YY_TIERS})
    string(REPLACE ":" ";" pair ${entry})
    list(GET pair 0 name)
    list(GET pair 1 tier)
    if(name STREQUAL folder)
      set(${out} ${tier} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "Folder '${folder}' has no tier: add it to YY_TIERS in cmake/YyTiers.cmake")
endfunction()

function(_yy_link from to)
  if(NOT EXISTS ${to} AND NOT IS_SYMLINK ${to})
    file(CREATE_LINK ${from} ${to} SYMBOLIC)
  endif()
endfunction()

# yy_include_view(<name> <tier> <own-folder|""> <out-var> [TESTS] [FULL_PLATFORM])
# Makes the directory YY_VIEW_ROOT/<name> with links to the folders below <tier> and to <own-folder>.
# TESTS adds a link to tests/ (the harness and the fixtures of the test programs); FULL_PLATFORM shows
# the widget part of platform/ below YY_WIDGETS_FROM_TIER too.
function(yy_include_view name tier own out)
  cmake_parse_arguments(ARG "TESTS;FULL_PLATFORM" "" "" ${ARGN})
  set(view ${YY_VIEW_ROOT}/${name})
  file(MAKE_DIRECTORY ${view})
  # A link left from an earlier table (a folder that moved to another tier) goes.
  set(wanted "")
  foreach(entry ${YY_TIERS})
    string(REPLACE ":" ";" pair ${entry})
    list(GET pair 0 folder)
    list(GET pair 1 t)
    if(t LESS tier OR folder STREQUAL own)
      list(APPEND wanted ${folder})
    endif()
  endforeach()
  if(ARG_TESTS)
    list(APPEND wanted tests)
  endif()
  file(GLOB present LIST_DIRECTORIES true RELATIVE ${view} ${view}/*)
  foreach(e ${present})
    if(IS_SYMLINK ${view}/${e} AND NOT e IN_LIST wanted)
      file(REMOVE ${view}/${e})
    endif()
  endforeach()
  foreach(entry ${YY_TIERS})
    string(REPLACE ":" ";" pair ${entry})
    list(GET pair 0 folder)
    list(GET pair 1 t)
    if(NOT (t LESS tier OR folder STREQUAL own))
      continue()
    endif()
    if(folder STREQUAL "platform" AND tier LESS YY_WIDGETS_FROM_TIER AND NOT ARG_FULL_PLATFORM)
      # Only the widget-free part of platform/: a real directory with a link per entry.
      file(MAKE_DIRECTORY ${view}/platform)
      file(GLOB entries CONFIGURE_DEPENDS LIST_DIRECTORIES true RELATIVE ${CMAKE_SOURCE_DIR}/platform
           ${CMAKE_SOURCE_DIR}/platform/*)
      foreach(e ${entries})
        # A folder whose widget part is a subfolder ("report/widgets"): the folder itself, less that part.
        set(inner "")
        foreach(part ${YY_PLATFORM_WIDGET_DIRS})
          if(part MATCHES "^${e}/(.+)$")
            list(APPEND inner ${CMAKE_MATCH_1})
          endif()
        endforeach()
        if(inner)
          file(MAKE_DIRECTORY ${view}/platform/${e})
          file(GLOB sub CONFIGURE_DEPENDS LIST_DIRECTORIES true RELATIVE ${CMAKE_SOURCE_DIR}/platform/${e}
               ${CMAKE_SOURCE_DIR}/platform/${e}/*)
          foreach(x ${sub})
            if(NOT x IN_LIST inner)
              _yy_link(${CMAKE_SOURCE_DIR}/platform/${e}/${x} ${view}/platform/${e}/${x})
            endif()
          endforeach()
        elseif(NOT e IN_LIST YY_PLATFORM_WIDGET_PARTS)
          _yy_link(${CMAKE_SOURCE_DIR}/platform/${e} ${view}/platform/${e})
        endif()
      endforeach()
    else()
      _yy_link(${CMAKE_SOURCE_DIR}/${folder} ${view}/${folder})
    endif()
  endforeach()
  if(ARG_TESTS)
    _yy_link(${CMAKE_SOURCE_DIR}/tests ${view}/tests)
  endif()
  set(${out} ${view} PARENT_SCOPE)
endfunction()

# yy_link_lower_tiers(<target> <tier> [PRIVATE|PUBLIC|INTERFACE]): links every folder library of a
# lower tier (the widget library of platform/ only from YY_WIDGETS_FROM_TIER up).
function(yy_link_lower_tiers target tier)
  set(scope PUBLIC)
  if(ARGC GREATER 2)
    set(scope ${ARGV2})
  endif()
  get_property(libs GLOBAL PROPERTY YY_TIER_LIBRARIES)
  foreach(entry ${libs})
    string(REPLACE ":" ";" pair ${entry})
    list(GET pair 0 lib)
    list(GET pair 1 t)
    if(NOT t LESS tier)
      continue()
    endif()
    get_target_property(widgets ${lib} YY_USES_WIDGETS)
    if(widgets AND tier LESS YY_WIDGETS_FROM_TIER)
      continue()
    endif()
    target_link_libraries(${target} ${scope} ${lib})
  endforeach()
endfunction()

# yy_add_tier_library(<target> [FOLDER <folder>] [ONLY <regex>] [EXCLUDE <regex>] [WIDGETS] [DEPS ...])
# Every .cpp/.h below the folder (default: the current source folder) except main.cpp becomes a static
# library that sees and links only the lower tiers. ONLY/EXCLUDE pick sources by path; WIDGETS marks a
# library that core/ must not link (platform's widget part).
function(yy_add_tier_library target)
  cmake_parse_arguments(ARG "WIDGETS" "FOLDER;ONLY;EXCLUDE" "DEPS" ${ARGN})
  if(NOT ARG_FOLDER)
    get_filename_component(ARG_FOLDER ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  endif()
  yy_tier_of(${ARG_FOLDER} tier)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${ARG_FOLDER}/*.cpp ${CMAKE_SOURCE_DIR}/${ARG_FOLDER}/*.h)
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  if(ARG_ONLY)
    list(FILTER srcs INCLUDE REGEX "${ARG_ONLY}")
  endif()
  if(ARG_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  add_library(${target} STATIC ${srcs})
  set(full "")
  if(ARG_WIDGETS)
    set(full FULL_PLATFORM)
  endif()
  yy_include_view(${target} ${tier} ${ARG_FOLDER} view ${full})
  target_include_directories(${target} PUBLIC ${view})
  yy_link_lower_tiers(${target} ${tier})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  set_target_properties(${target} PROPERTIES YY_USES_WIDGETS "${ARG_WIDGETS}")
  yy_unity(${target})
  if(ARG_WIDGETS OR NOT tier LESS YY_WIDGETS_FROM_TIER)
    yy_precompile_library(${target} WIDGETS)
  else()
    yy_precompile_library(${target} BASE)
  endif()
  set_property(GLOBAL APPEND PROPERTY YY_TIER_LIBRARIES "${target}:${tier}")
  yy_autogen_follows_sources(${target} "${srcs}")
endfunction()

# yy_add_tier_program(<target> <sources...>): an executable of the folder's tier (app/).
function(yy_add_tier_program target)
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  yy_tier_of(${folder} tier)
  add_executable(${target} ${ARGN})
  yy_include_view(${target} ${tier} ${folder} view)
  target_include_directories(${target} PRIVATE ${view})
  yy_link_lower_tiers(${target} ${tier} PRIVATE)
endfunction()
