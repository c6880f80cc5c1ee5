# ctest: the layers of the program, exactly
#
#     app/  ->  the subsystems  ->  appkit/  ->  core/  ->  platform/
#
# where the subsystems (every folder of the table but those four) are siblings that never reach
# one another. Three checks:
#   1. the tier table (cmake/YyTiers.cmake, passed as TIERS "folder:tier,...") has that shape;
#   2. the include view of each folder's library finds the headers of its own folder and of the
#      tiers below, never a sibling's or a higher tier's (each case preprocesses a one-line file
#      against the view; -MG lists a header it cannot find without failing);
#   3. no source file, and no test of a folder (tests/<folder>/), names a header the rule refuses
#      its folder, in live code or not.
file(MAKE_DIRECTORY ${WORK})
set(failures "")

# --- 1. The table.
string(REPLACE "," ";" table "${TIERS}")
set(subsystems "")
set(sub_tier "")
foreach(entry ${table})
  string(REPLACE ":" ";" pair ${entry})
  list(GET pair 0 folder)
  list(GET pair 1 t)
  set(tier_${folder} ${t})
  if(NOT folder MATCHES "^(platform|core|appkit|app)$")
    list(APPEND subsystems ${folder})
    if(sub_tier STREQUAL "")
      set(sub_tier ${t})
    elseif(NOT t EQUAL sub_tier)
      string(APPEND failures "\n  table: ${folder} is at tier ${t}, the other subsystems at ${sub_tier}")
    endif()
  endif()
endforeach()
foreach(folder platform core appkit app)
  if(NOT DEFINED tier_${folder})
    string(APPEND failures "\n  table: ${folder} has no tier")
    set(tier_${folder} -1)
  endif()
endforeach()
if(NOT (tier_platform LESS tier_core AND tier_core LESS tier_appkit AND tier_appkit LESS sub_tier
        AND sub_tier LESS tier_app))
  string(APPEND failures "\n  table: not platform < core < appkit < subsystems (${sub_tier}) < app: ${TIERS}")
endif()

# --- 2. The views.
function(probe view header expected)
  string(MAKE_C_IDENTIFIER "${view}_${header}" id)
  set(src ${WORK}/${id}.cpp)
  file(WRITE ${src} "#include \"${header}\"\n")
  execute_process(COMMAND ${CXX} -std=c++20 -MM -MG -I${VIEWS}/${view} ${src}
                  OUTPUT_VARIABLE deps ERROR_VARIABLE err RESULT_VARIABLE rc)
  string(FIND "${deps}" "${VIEWS}/${view}/${header}" at)
  if(at GREATER -1)
    set(found yes)
  else()
    set(found no)
  endif()
  if(NOT found STREQUAL expected)
    set(failures "${failures}\n  ${view}: #include \"${header}\" found=${found}, expected ${expected} ${err}" PARENT_SCOPE)
  endif()
endfunction()

# One header of each subsystem folder that exists, and the subsystem libraries (yy_<folder>).
set(present "")
foreach(s ${subsystems})
  file(GLOB_RECURSE hs RELATIVE ${SOURCE} ${SOURCE}/${s}/*.h)
  if(hs)
    list(SORT hs)
    list(GET hs 0 header_${s})
    list(APPEND present ${s})
  endif()
endforeach()

# The lower tiers, down and within: allowed. core/ sees no widget part of platform/.
probe(yy_core core/dm/TDM.h yes)
probe(yy_core platform/Currency.h yes)
probe(yy_appkit core/dm/TDM.h yes)
probe(yy_appkit platform/MsgBox.h yes)
probe(yy_appkit platform/widgets/DataGrid.h yes)
probe(yy_appkit appkit/WindowRegistry.h yes)
probe(yy_platform core/dm/TDM.h no)
probe(yy_platform platform/MsgBox.h no)
probe(yy_core appkit/WindowRegistry.h no)
probe(yy_core platform/MsgBox.h no)
probe(yy_core platform/widgets/DataGrid.h no)
foreach(s ${present})
  probe(yy_core ${header_${s}} no)
  probe(yy_appkit ${header_${s}} no)
endforeach()
# A subsystem: its own folder, the kit and below; no sibling, not app/.
foreach(s ${present})
  if(NOT IS_DIRECTORY ${VIEWS}/yy_${s})
    string(APPEND failures "\n  ${s}/ has no library view yy_${s}")
    continue()
  endif()
  probe(yy_${s} ${header_${s}} yes)
  probe(yy_${s} appkit/WindowRegistry.h yes)
  probe(yy_${s} core/dm/TDM.h yes)
  probe(yy_${s} platform/widgets/DataGrid.h yes)
  probe(yy_${s} app/main.cpp no)
  foreach(other ${present})
    if(NOT other STREQUAL s)
      probe(yy_${s} ${header_${other}} no)
    endif()
  endforeach()
endforeach()
# The program: everything.
foreach(s ${present})
  probe(yy ${header_${s}} yes)
endforeach()
probe(yy appkit/WindowRegistry.h yes)

# --- 3. The includes written in the sources and the tests.
function(scan folder files)
  set(broken "")
  foreach(f ${files})
    file(STRINGS ${SOURCE}/${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][a-z]+/")
    foreach(line ${lines})
      if(NOT line MATCHES "include[ \t]*[\"<]([a-z]+)/")
        continue()
      endif()
      set(to ${CMAKE_MATCH_1})
      if(NOT DEFINED tier_${to} OR to STREQUAL folder)
        continue() # Qt, the system, the tests' own folder
      endif()
      if(NOT tier_${to} LESS tier_${folder})
        string(APPEND broken "\n  ${f}: ${line} (${folder}/ may not include ${to}/)")
      endif()
    endforeach()
  endforeach()
  set(failures "${failures}${broken}" PARENT_SCOPE)
endfunction()
foreach(entry ${table})
  string(REGEX REPLACE ":.*" "" folder ${entry})
  file(GLOB_RECURSE files RELATIVE ${SOURCE} ${SOURCE}/${folder}/*.h ${SOURCE}/${folder}/*.cpp
       ${SOURCE}/tests/${folder}/*.h ${SOURCE}/tests/${folder}/*.cpp)
  scan(${folder} "${files}")
endforeach()

if(failures)
  message(FATAL_ERROR "Tier rule broken:${failures}")
endif()
