# ctest: each folder reaches the headers of the tiers below it and of itself, never a sibling's or a
# higher tier's. Each case preprocesses a one-line file against a library's include view and looks
# whether the header was found there (-MG lists a header it cannot find without failing).
file(MAKE_DIRECTORY ${WORK})
set(failures "")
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

# Down and within: allowed.
probe(yy_core core/dm/TDM.h yes)
probe(yy_core platform/Currency.h yes)
probe(yy_appkit core/dm/TDM.h yes)
probe(yy_appkit platform/MsgBox.h yes)
probe(yy_appkit platform/widgets/DataGrid.h yes)
probe(yy_shell appkit/WindowRegistry.h yes)
probe(tier_probe_finance shell/nav/Navigator.h yes)
# Up: refused. core/ sees no widget part of platform/ either.
probe(yy_platform core/dm/TDM.h no)
probe(yy_platform platform/MsgBox.h no)
probe(yy_core appkit/WindowRegistry.h no)
probe(yy_core platform/MsgBox.h no)
probe(yy_core platform/widgets/DataGrid.h no)
probe(yy_core shell/nav/Navigator.h no)
probe(yy_appkit shell/nav/Navigator.h no)
probe(yy_shell app/main.cpp no)
# Sideways: refused.
probe(tier_probe_sales shell/nav/Navigator.h no)

if(failures)
  message(FATAL_ERROR "Tier rule broken:${failures}")
endif()
