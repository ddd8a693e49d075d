# What keeps a cold build short: precompiled headers and unity builds.
#
# Precompiled headers: three sets of outside headers (the standard library, Qt, GoogleTest), each
# compiled once by a small target of its own and reused by every target of its kind:
#   engine   cmake/pch/engine.h    the engine libraries (Qt Core and Gui)
#   widgets  cmake/pch/widgets.h   the widget libraries, the program's top and its tools
#   tests    cmake/pch/tests.h     the test binaries (also GoogleTest; their own code at -O0)
# The sets hold no header of the project, so no change of ours rebuilds them; a unit still includes
# what it uses (the set is only read first).
#
# Unity builds: the units of a target are compiled in batches of up to NEMRIX_UNITY_BATCH, each
# batch one compiler run (build/<folder>/CMakeFiles/<target>.dir/Unity/unity_b<n>_cxx.cxx, written by
# nemrix_unity_batch below; the units themselves stay in the target as sources not compiled alone). The units
# of a batch share one translation unit, so two file-local names (static functions, names in an
# anonymous namespace, macros) that are alike in two units of a batch would clash. When cmake runs,
# scripts/unity-groups.py reads every unit's names (universal-ctags) and puts units that would clash
# into different batches; nothing is renamed for it. A unit whose clash the scan cannot see goes
# into NEMRIX_UNITY_ALONE below (by its path from the project folder) and is compiled on its own.
#
# -DNEMRIX_PCH=OFF or -DNEMRIX_UNITY=OFF configure a build without either (e.g. to check that every
# unit includes what it uses).
#
# One compiler cache for every checkout: nothing a compile reads names the checkout's own folder. The
# batches include their units by paths relative to the batch, the precompiled headers are named by
# their path from cmake/ (found through an include folder), and ccache's base_dir (set with the
# launcher in CMakeLists.txt) turns the absolute paths of the command line into paths relative to the
# build folder. A second worktree of the same commit at another path (with its build folder at the
# same place inside it) then compiles from the cache.

# Qt's moc step of a target waits for nothing but the target's own files: no target includes a header
# another target generates (there are no .ui or .qrc files), so the libraries need not be built one
# after the other.
set(CMAKE_AUTOGEN_ORIGIN_DEPENDS OFF)

# lld links the large test binaries about four times faster than the default linker (every test
# binary holds most of the program).
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=lld" NEMRIX_HAVE_LLD)
if(NEMRIX_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

option(NEMRIX_PCH "Compile with precompiled headers" ON)
option(NEMRIX_UNITY "Compile the units of a target in batches (unity build)" ON)
set(NEMRIX_UNITY_BATCH 16 CACHE STRING "Most units per unity batch")

# Target properties for the libraries of C sources (stand-in vendor libraries and the like): Qt's
# moc has nothing to do there, and its step per target costs seconds.
set(NEMRIX_NO_AUTOGEN AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)

# Units compiled on their own, outside any unity batch: those whose clash the scan of
# scripts/unity-groups.py cannot see.
set(NEMRIX_UNITY_ALONE
  # its names in nemrix::mainui are used unqualified by units that live in the namespace
  src/core/ui/Main.cpp
  # a file-local name that a header of the front panel also declares in nemrix
  src/frontpanel/ui/Dlg_Panel.cpp
  # also compiled into the web companion's library: on its own, so a binary linking both pulls one copy
  src/platform/SocketOwner.cpp
)

# The targets holding the precompiled headers, made on first use: an empty unit with the compile
# settings of the targets that reuse the header (the same Qt modules, so the same definitions).
function(nemrix_pch_donor FLAVOUR)
  set(donor nemrix_pch_${FLAVOUR})
  if(TARGET ${donor})
    return()
  endif()
  add_library(${donor} STATIC ${PROJECT_SOURCE_DIR}/cmake/pch/donor.cpp)
  target_include_directories(${donor} PRIVATE ${PROJECT_SOURCE_DIR}/cmake)
  target_link_libraries(${donor} PRIVATE Qt6::Core Qt6::Gui Qt6::Network Qt6::SerialPort Qt6::SerialBus)
  if(FLAVOUR STREQUAL "widgets" OR FLAVOUR STREQUAL "tests")
    target_link_libraries(${donor} PRIVATE Qt6::Widgets Qt6::PrintSupport Qt6::Svg Qt6::Multimedia
                          Qt6::MultimediaWidgets)
  endif()
  if(FLAVOUR STREQUAL "tests")
    target_link_libraries(${donor} PRIVATE GTest::gtest)
    target_compile_options(${donor} PRIVATE -O0)
  endif()
  set_target_properties(${donor} PROPERTIES ${NEMRIX_NO_AUTOGEN})
  target_precompile_headers(${donor} PRIVATE "\"pch/${FLAVOUR}.h\"")
endfunction()

# Targets whose compile settings differ where the headers look cannot reuse the shared header and
# compile one of their own: the two that take librtmidi's flags, whose -pthread defines _REENTRANT.
set(NEMRIX_OWN_PCH nemrix_platform test_protocols)

#   nemrix_fast_build(<target> engine|widgets|tests)
function(nemrix_fast_build TARGET FLAVOUR)
  if(FLAVOUR STREQUAL "tests")
    # Test code at -O0: the same results (no fast-math, no contraction of floating-point
    # operations) and a quarter less compile time than at -O1; the libraries under test stay at the build
    # type's level.
    target_compile_options(${TARGET} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-O0>)
  endif()
  if(NEMRIX_PCH)
    # the header by its path from cmake/ (see above); also where a compile falls back to its text
    target_include_directories(${TARGET} PRIVATE ${PROJECT_SOURCE_DIR}/cmake)
    if("${TARGET}" IN_LIST NEMRIX_OWN_PCH)
      target_precompile_headers(${TARGET} PRIVATE "\"pch/${FLAVOUR}.h\"")
    else()
      nemrix_pch_donor(${FLAVOUR})
      target_precompile_headers(${TARGET} REUSE_FROM nemrix_pch_${FLAVOUR})
    endif()
  endif()
  if(NEMRIX_UNITY)
    # The batches are made once every target has all its sources (nemrix_unity_batches below).
    # GCC warns of a class whose base or member has a file-local type unless it stands in the
    # compiled file itself (a header's class would be defined anew in every unit). In a batch every
    # unit is an included file, so the unit's own test fixtures would be warned of.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${TARGET} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
    endif()
    set_property(GLOBAL APPEND PROPERTY NEMRIX_UNITY_TARGETS ${TARGET})
  endif()
endfunction()

# The text of a unit and of the headers it includes in quotes from its own folder, tests/ or src/.
function(nemrix_unit_text UNIT OUT)
  file(READ ${UNIT} text)
  get_filename_component(here ${UNIT} DIRECTORY)
  string(REGEX MATCHALL "#include \"[^\"]+\"" includes "${text}")
  foreach(include ${includes})
    string(REGEX REPLACE "#include \"([^\"]+)\"" "\\1" name "${include}")
    foreach(base ${here} ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
      if(EXISTS ${base}/${name} AND NOT IS_DIRECTORY ${base}/${name})
        file(READ ${base}/${name} header)
        string(APPEND text "${header}")
        break()
      endif()
    endforeach()
  endforeach()
  set(${OUT} "${text}" PARENT_SCOPE)
endfunction()

#   nemrix_unity_batch(<target> <batch name> <unit>...)
# Writes the batch's file, which includes each unit by its path from the batch's folder (rewritten only
# when that changes), adds it to the target and keeps the units from being compiled on their own.
function(nemrix_unity_batch TARGET BATCH)
  get_target_property(bin ${TARGET} BINARY_DIR)
  set(file ${bin}/CMakeFiles/${TARGET}.dir/Unity/unity_${BATCH}_cxx.cxx)
  get_filename_component(dir ${file} DIRECTORY)
  set(text "/* written by cmake/FastBuild.cmake */\n")
  get_target_property(moved ${TARGET} NEMRIX_CHECKOUT_DEFINITIONS)
  set(wanted "")
  foreach(unit ${ARGN})
    file(RELATIVE_PATH rel ${dir} ${unit})
    string(APPEND text "\n#include \"${rel}\"\n")
    if(moved)
      nemrix_unit_text(${unit} code)
      foreach(definition ${moved})
        string(REGEX REPLACE "=.*" "" name "${definition}")
        string(FIND "${code}" "${name}" at)
        if(at GREATER -1)
          list(APPEND wanted "${definition}")
        endif()
      endforeach()
    endif()
  endforeach()
  file(CONFIGURE OUTPUT ${file} CONTENT "${text}" @ONLY)
  target_sources(${TARGET} PRIVATE ${file})
  if(wanted)
    list(REMOVE_DUPLICATES wanted)
    set_property(SOURCE ${file} TARGET_DIRECTORY ${TARGET} APPEND PROPERTY COMPILE_DEFINITIONS ${wanted})
  endif()
  set_source_files_properties(${ARGN} TARGET_DIRECTORY ${TARGET} PROPERTIES HEADER_FILE_ONLY ON)
endfunction()

# Writes every unity target's units to a list, lets scripts/unity-groups.py put them into batches of
# NEMRIX_UNITY_BATCH units that do not clash, and writes each batch (nemrix_unity_batch). Units listed in
# NEMRIX_UNITY_ALONE and sources that are no C++ units get no batch: they are compiled on their own.
function(nemrix_unity_batches)
  get_property(targets GLOBAL PROPERTY NEMRIX_UNITY_TARGETS)
  # Units that other folders want on their own (the global property NEMRIX_UNITY_ALONE_UNITS, by
  # their path from the project folder), e.g. those a test binary compiles a second time.
  get_property(alone_elsewhere GLOBAL PROPERTY NEMRIX_UNITY_ALONE_UNITS)
  list(APPEND NEMRIX_UNITY_ALONE ${alone_elsewhere})
  set(units "")
  foreach(target ${targets})
    get_target_property(sources ${target} SOURCES)
    get_target_property(dir ${target} SOURCE_DIR)
    foreach(src ${sources})
      if(NOT src MATCHES "\\.(cpp|cxx|cc)$" OR src MATCHES "^\\$<")
        continue()
      endif()
      get_filename_component(path "${src}" ABSOLUTE BASE_DIR "${dir}")
      file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}" "${path}")
      if(NOT rel IN_LIST NEMRIX_UNITY_ALONE)
        string(APPEND units "${target}\t${path}\n")
      endif()
    endforeach()
  endforeach()
  # A definition whose value names the checkout (a path in the build or the project folder, a target's
  # file) goes only to the batches whose units use it (and to the target's units outside any batch),
  # so that the other batches compile alike in every checkout.
  foreach(target ${targets})
    get_target_property(definitions ${target} COMPILE_DEFINITIONS)
    if(NOT definitions)
      continue()
    endif()
    set(keep "")
    set(moved "")
    foreach(definition ${definitions})
      string(FIND "${definition}" "${PROJECT_SOURCE_DIR}" in_project)
      string(FIND "${definition}" "${CMAKE_BINARY_DIR}" in_build)
      string(FIND "${definition}" "$<TARGET_FILE:" target_file)
      if(definition MATCHES "^[A-Za-z_][A-Za-z0-9_]*=" AND
         (in_project GREATER -1 OR in_build GREATER -1 OR target_file GREATER -1))
        list(APPEND moved "${definition}")
      else()
        list(APPEND keep "${definition}")
      endif()
    endforeach()
    if(moved)
      set_property(TARGET ${target} PROPERTY COMPILE_DEFINITIONS ${keep})
      set_property(TARGET ${target} PROPERTY NEMRIX_CHECKOUT_DEFINITIONS ${moved})
      get_target_property(sources ${target} SOURCES)
      get_target_property(dir ${target} SOURCE_DIR)
      foreach(src ${sources})
        get_filename_component(path "${src}" ABSOLUTE BASE_DIR "${dir}")
        file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}" "${path}")
        if(src MATCHES "\\.(cpp|cxx|cc)$" AND rel IN_LIST NEMRIX_UNITY_ALONE)
          nemrix_unit_text(${path} code)
          foreach(definition ${moved})
            string(REGEX REPLACE "=.*" "" name "${definition}")
            string(FIND "${code}" "${name}" at)
            if(at GREATER -1)
              set_property(SOURCE ${path} TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_DEFINITIONS
                           "${definition}")
            endif()
          endforeach()
        endif()
      endforeach()
    endif()
  endforeach()
  set(list_file ${CMAKE_BINARY_DIR}/unity-units.txt)
  set(batch_file ${CMAKE_BINARY_DIR}/unity-batches.cmake)
  file(WRITE ${list_file} "${units}")
  execute_process(COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/scripts/unity-groups.py
                          ${list_file} ${batch_file} ${NEMRIX_UNITY_BATCH}
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "scripts/unity-groups.py could not make the unity batches")
  endif()
  include(${batch_file})
endfunction()

if(NEMRIX_UNITY)
  find_package(Python3 COMPONENTS Interpreter)
  find_program(NEMRIX_CTAGS ctags)
  if(NOT Python3_Interpreter_FOUND OR NOT NEMRIX_CTAGS)
    message(WARNING "No python3 or universal-ctags: building without unity batches "
                    "(scripts/install-deps.sh installs both)")
    set(NEMRIX_UNITY OFF)
  else()
    # The batches are made anew whenever cmake runs (also after a change to the script); a unit
    # that clashes after an edit is placed apart by running cmake again.
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                 ${PROJECT_SOURCE_DIR}/scripts/unity-groups.py)
    cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL nemrix_unity_batches)
  endif()
endif()
