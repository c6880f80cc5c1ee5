# What keeps a clean build cheap: the compiler cache shared by every clone, a fast linker, relative
# debug paths and precompiled headers. Included by the top CMakeLists.txt before any target.

# The compiler cache serves any clone of the project on this machine: absolute paths under the clone
# are hashed relative to it, the working directory stays out of the hash (debug information names
# paths relative to the clone, below, and that mapping itself is left out).
# YY_CCACHE=OFF builds without it.
option(YY_CCACHE "Compile through ccache when it is installed" ON)
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM AND YY_CCACHE)
  set(CMAKE_CXX_COMPILER_LAUNCHER
      ${CMAKE_COMMAND} -E env
      CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}
      CCACHE_NOHASHDIR=true
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      "CCACHE_IGNOREOPTIONS=-ffile-prefix-map=*"
      ${CCACHE_PROGRAM})
endif()

# Paths in debug information and in __FILE__ are relative to the clone.
add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=)

# Debug information is line tables (-g1): backtraces and the debugger's source lines stay, local
# variables' locations go, and the compiler skips its costliest pass at -O2 (variable tracking).
# Units are piped to the assembler instead of going through temporary files.
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2 -g1 -DNDEBUG")
add_compile_options(-pipe)

# Unity builds: each folder library compiles its sources in batches of YY_UNITY_BATCH, each test
# program in batches of YY_TEST_UNITY_BATCH, so that the precompiled header is loaded and the
# project's own headers are read once a batch. The batch files include the sources by their path in
# the source tree (found through the library's include view), so that they are the same in every
# clone and the compiler cache serves them. Sources of a folder share one file scope in a batch: a
# helper two of them need is one helper in a header, and what is a source's own is named for what it
# is (a batch that fails to compile with "redefinition of" or "is ambiguous" says which). A source
# that still cannot share a unit is listed in YY_UNITY_ALONE and compiled on its own.
option(YY_UNITY "Unity builds of the folder libraries" ON)
set(YY_UNITY_BATCH 16 CACHE STRING "Sources in one unity unit of a folder library (0: all in one)")
set(YY_TEST_UNITY_BATCH 32 CACHE STRING "Sources in one unity unit of a test program (0: all in one)")
set(YY_UNITY_ALONE)

# Sources that build one large table in one function (a list of commands, each made by a chain of
# calls): GCC's points-to analysis of such a function grows far faster than its length (the menu
# table took 38 s of the 83 s of its unit batch, the critical path of the build; 12 s without it). They
# run once at start-up, so they are compiled on their own and without that analysis.
set(YY_ONE_TABLE_SOURCES
    shell/nav/NavTables.cpp)

# yy_unity(<target> [BATCH <n>]): the target's sources in units of about YY_UNITY_BATCH sources, or
# of about n (0: all in one). The sources are shared out evenly over round(sources / n) units, so that
# no unit is left with a source or two of its own (each unit pays the precompiled header and the
# project's common headers once): 33 sources at 16 make two units of 17 and 16, not 16, 16 and 1.
function(yy_unity target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "BATCH" "")
  set(batch_size ${YY_UNITY_BATCH})
  if(DEFINED arg_BATCH)
    set(batch_size ${arg_BATCH})
  endif()
  get_target_property(srcs ${target} SOURCES)
  foreach(src IN LISTS srcs)
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${src})
    if(rel IN_LIST YY_ONE_TABLE_SOURCES)
      set_source_files_properties(${src} PROPERTIES COMPILE_OPTIONS -fno-tree-pta)
    endif()
  endforeach()
  if(NOT YY_UNITY)
    return()
  endif()
  set(grouped "")
  set(rels "")
  foreach(src IN LISTS srcs)
    if(NOT src MATCHES "\\.cpp$")
      continue()
    endif()
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${src})
    if(rel IN_LIST YY_UNITY_ALONE OR rel IN_LIST YY_ONE_TABLE_SOURCES)
      continue()
    endif()
    list(APPEND grouped ${src})
    list(APPEND rels ${rel})
  endforeach()
  list(LENGTH rels n)
  set(units_count 1)
  if(batch_size GREATER 0)
    math(EXPR units_count "(2 * ${n} + ${batch_size}) / (2 * ${batch_size})")
    if(units_count LESS 1)
      set(units_count 1)
    endif()
  endif()
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_unity)
  set(units "")
  set(index 0)
  set(i 0)
  while(index LESS units_count)
    # Unit <index> holds the sources from index*n/units_count up to (index+1)*n/units_count.
    math(EXPR end "(${index} + 1) * ${n} / ${units_count}")
    set(batch "")
    while(i LESS end)
      list(GET rels ${i} rel)
      string(APPEND batch "#include \"${rel}\"\n")
      math(EXPR i "${i} + 1")
    endwhile()
    if(NOT batch STREQUAL "")
      file(CONFIGURE OUTPUT ${dir}/unity_${index}.cpp CONTENT "${batch}" @ONLY)
      list(APPEND units ${dir}/unity_${index}.cpp)
    endif()
    math(EXPR index "${index} + 1")
  endwhile()
  if(grouped)
    set_source_files_properties(${grouped} PROPERTIES HEADER_FILE_ONLY ON)
    # A source read through an include is a header to the compiler, which then warns of every type
    # of its anonymous namespace used by one of its classes; in a source file that is no fault.
    set_source_files_properties(${units} PROPERTIES COMPILE_OPTIONS -Wno-subobject-linkage)
    target_sources(${target} PRIVATE ${units})
  endif()
endfunction()

# A target's moc run waits only for the generated files of what it links (their own moc runs), not
# for those libraries to be compiled and archived: the test programs' and upper tiers' units compile
# while the libraries below them are still being built, so that both cores of a small machine have
# work from the start to the last link.
set(CMAKE_AUTOGEN_ORIGIN_DEPENDS OFF)

# moc reads the project's headers only, not Qt's nor the system's (cmake/moc-own-headers.in says why):
# about 0.8 s of processor time less for each of the 180 headers with a class for moc, the same
# output (all 221 moc files of the project compared). Set on every target with AUTOMOC once all of them are made (the end of the top
# CMakeLists.txt). YY_MOC_OWN_HEADERS=OFF runs moc as it comes.
option(YY_MOC_OWN_HEADERS "moc reads the project's own headers only" ON)
function(_yy_moc_own_headers_in dir moc)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t IN LISTS targets)
    get_target_property(automoc ${t} AUTOMOC)
    if(automoc)
      set_target_properties(${t} PROPERTIES AUTOMOC_EXECUTABLE ${moc})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(d IN LISTS subdirs)
    _yy_moc_own_headers_in(${d} ${moc})
  endforeach()
endfunction()
# What moc learns of Qt through its headers, it learns from a list instead: the Qt classes with
# Q_OBJECT or Q_GADGET and the namespaces with Q_NAMESPACE, each given as an empty class (namespace)
# with that macro, read by moc before a header. moc registers a signal's or slot's argument that is a
# pointer to such a class and names such a class's meta-object for a property of one of its enums.
# Made at configure time from the headers of the Qt modules the project uses: a class head that
# starts a line, up to the macro that opens its body.
function(_yy_moc_qt_classes out)
  set(text "// The Qt classes and namespaces that moc knows by their macro (cmake/YyBuildSpeed.cmake).\n")
  foreach(module Core Gui Widgets Sql Network PrintSupport Charts Test)
    get_target_property(dirs Qt6::${module} INTERFACE_INCLUDE_DIRECTORIES)
    list(FILTER dirs INCLUDE REGEX "/Qt${module}$")
    foreach(dir IN LISTS dirs)
      file(GLOB headers ${dir}/q*.h)
      foreach(h IN LISTS headers)
        file(STRINGS ${h} lines REGEX "^(class|struct|namespace)[ \t]|^[ \t]*(Q_OBJECT|Q_GADGET|Q_NAMESPACE)")
        set(head "")
        foreach(l IN LISTS lines)
          if(l MATCHES "^(class|struct)[ \t]+([A-Za-z_0-9]+[ \t]+)*([A-Za-z_][A-Za-z_0-9]*)[ \t]*(final)?[ \t]*(:.*)?$")
            set(head "${CMAKE_MATCH_1} ${CMAKE_MATCH_3}")
          elseif(l MATCHES "^namespace[ \t]+([A-Za-z_][A-Za-z_0-9]*)")
            set(head "namespace ${CMAKE_MATCH_1}")
          elseif(l MATCHES "^(class|struct)")
            set(head "")
          elseif(head AND l MATCHES "(Q_OBJECT|Q_GADGET|Q_NAMESPACE)")
            set(macro ${CMAKE_MATCH_1})
            if(head MATCHES "^namespace")
              string(APPEND text "${head} { ${macro} }\n")
            else()
              string(APPEND text "${head} { ${macro} };\n")
            endif()
            set(head "")
          endif()
        endforeach()
      endforeach()
    endforeach()
  endforeach()
  file(CONFIGURE OUTPUT ${out} CONTENT "${text}")
endfunction()
function(_yy_moc_own_headers)
  get_target_property(YY_QT_MOC Qt6::moc LOCATION)
  set(YY_MOC_QT_CLASSES ${CMAKE_BINARY_DIR}/moc-qt-classes.h)
  _yy_moc_qt_classes(${YY_MOC_QT_CLASSES})
  set(moc ${CMAKE_BINARY_DIR}/moc-own-headers)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/moc-own-headers.in ${moc} @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  _yy_moc_own_headers_in(${CMAKE_SOURCE_DIR} ${moc})
endfunction()
if(YY_MOC_OWN_HEADERS)
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _yy_moc_own_headers)
endif()

# lld links the hundred test programs in a fraction of the time of the default linker.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld YY_HAVE_LLD)
if(YY_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# Precompiled headers of the system headers (standard library, Qt, GoogleTest) that nearly every unit
# includes: reading them is half the time of a test source and about a third of a unit batch. One
# header is made per set of compiler flags and every target of that set reuses it: the folder
# libraries of platform/ and core/ (BASE), those of the widget tiers (WIDGETS), the test programs
# and the benchmarks (TESTS, their own flags). Measured on one core: a test source 12.0 s without,
# 6.8 s with it; loading the header costs about 1.5 s, so units that hold nothing (the moc units of
# the test programs, whose classes are moc'ed into their own sources) do without it. A header that
# does not match a unit's flags is not used, the compiler reads the headers instead (-Winvalid-pch
# says so). YY_PRECOMPILE=OFF builds without them (the former option YY_PCH, off by default, is
# no longer read).
option(YY_PRECOMPILE "Precompiled headers" ON)
set(YY_PCH_BASE
    <algorithm> <functional> <map> <memory> <optional> <set> <vector>
    <QByteArray> <QDate> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QList> <QObject>
    <QPointer> <QSet> <QString> <QStringList> <QVariant> <QVector>
    <QSqlDatabase> <QSqlError> <QSqlQuery>)
set(YY_PCH_WIDGETS ${YY_PCH_BASE}
    <QAbstractButton> <QAction> <QApplication> <QBoxLayout> <QCheckBox> <QComboBox> <QDateEdit>
    <QDialog> <QFormLayout> <QGridLayout> <QGroupBox> <QHBoxLayout> <QHeaderView> <QKeyEvent>
    <QLabel> <QLineEdit> <QMenu> <QPushButton> <QRadioButton> <QRegularExpressionValidator>
    <QShortcut> <QStackedWidget> <QStandardItemModel> <QTabWidget> <QTableView> <QToolButton>
    <QTreeView> <QVBoxLayout> <QWidget>)
set(YY_PCH_TESTS ${YY_PCH_WIDGETS} <QTemporaryDir> <QTest> <gtest/gtest.h> <gmock/gmock.h>)
# What gives the libraries of each set their flags: the Qt modules (QT_<MODULE>_LIB) and the smart-card
# library (-pthread), which platform/ links.
set(YY_PCH_BASE_LINKS PkgConfig::PCSC Qt6::Core Qt6::Gui Qt6::Sql Qt6::Network)
set(YY_PCH_WIDGETS_LINKS ${YY_PCH_BASE_LINKS} Qt6::Widgets Qt6::PrintSupport Qt6::Charts)

# yy_precompile(<target> BASE|WIDGETS|TESTS): the target's own precompiled header of that set.
function(yy_precompile target set)
  if(YY_PRECOMPILE)
    target_precompile_headers(${target} PRIVATE ${YY_PCH_${set}})
  endif()
endfunction()

# yy_precompile_host(<target> BASE|WIDGETS|TESTS): <target> is a library of nothing that only makes the
# precompiled header of that set for others (CMake makes it for a target with a unit that uses it: its
# one empty unit); it has no moc unit.
function(yy_precompile_host target set)
  set_target_properties(${target} PROPERTIES AUTOMOC OFF)
  yy_precompile(${target} ${set})
endfunction()

# yy_precompile_reuse(<target> <from> [MOC_TOO]): the target compiles with <from>'s precompiled header
# (same compiler flags and definitions). Its moc unit goes without, being empty where the classes are
# moc'ed into their own sources (the test programs and benchmarks); MOC_TOO where headers hold them.
function(yy_precompile_reuse target from)
  if(YY_PRECOMPILE)
    target_precompile_headers(${target} REUSE_FROM ${from})
    if(NOT "MOC_TOO" IN_LIST ARGN)
      set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp
                                  PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endif()
endfunction()

# yy_precompile_library(<target> BASE|WIDGETS): a folder library compiles with the one header of its
# set, made once by a library of nothing (yy_pch_base, yy_pch_widgets) with the same flags.
function(yy_precompile_library target set)
  if(NOT YY_PRECOMPILE)
    return()
  endif()
  string(TOLOWER yy_pch_${set} host)
  if(NOT TARGET ${host})
    set(src ${CMAKE_BINARY_DIR}/${host}.cpp)
    file(CONFIGURE OUTPUT ${src} CONTENT "// The precompiled header's own unit.\n")
    add_library(${host} STATIC ${src})
    target_link_libraries(${host} PRIVATE ${YY_PCH_${set}_LINKS})
    yy_precompile_host(${host} ${set})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${host})
endfunction()
