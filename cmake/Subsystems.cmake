# Every subsystem folder becomes one engine library (Qt Core + Gui, no widgets) from the .cpp files
# directly in it, and one widget library from the .cpp files in its ui/ subfolder. Subsystems are
# listed bottom-up in src/CMakeLists.txt; each may use every subsystem listed before it.
set(NEMRIX_ENGINE_LIBS "" CACHE INTERNAL "")
set(NEMRIX_UI_LIBS "" CACHE INTERNAL "")

function(nemrix_subsystem NAME DIR)
  file(GLOB engine_src CONFIGURE_DEPENDS "${DIR}/*.cpp")
  file(GLOB engine_hdr CONFIGURE_DEPENDS "${DIR}/*.h")
  file(GLOB ui_src CONFIGURE_DEPENDS "${DIR}/ui/*.cpp")
  file(GLOB ui_hdr CONFIGURE_DEPENDS "${DIR}/ui/*.h")
  set(lower_engine ${NEMRIX_ENGINE_LIBS})
  set(lower_ui ${NEMRIX_UI_LIBS})

  if(engine_src)
    add_library(nemrix_${NAME} STATIC ${engine_src} ${engine_hdr})
    target_include_directories(nemrix_${NAME} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(nemrix_${NAME} PUBLIC ${lower_engine} Qt6::Core Qt6::Gui Qt6::Network
                          Qt6::SerialPort Qt6::SerialBus ${ARGN})
    nemrix_fast_build(nemrix_${NAME} engine)
  else()
    add_library(nemrix_${NAME} INTERFACE)
    target_include_directories(nemrix_${NAME} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(nemrix_${NAME} INTERFACE ${lower_engine} Qt6::Core Qt6::Gui ${ARGN})
  endif()

  if(ui_src)
    add_library(nemrix_${NAME}_ui STATIC ${ui_src} ${ui_hdr})
    target_link_libraries(nemrix_${NAME}_ui PUBLIC nemrix_${NAME} ${lower_ui} Qt6::Widgets Qt6::PrintSupport Qt6::Svg)
    nemrix_fast_build(nemrix_${NAME}_ui widgets)
  else()
    add_library(nemrix_${NAME}_ui INTERFACE)
    target_link_libraries(nemrix_${NAME}_ui INTERFACE nemrix_${NAME} ${lower_ui} Qt6::Widgets Qt6::PrintSupport Qt6::Svg)
  endif()

  set(NEMRIX_ENGINE_LIBS ${lower_engine} nemrix_${NAME} CACHE INTERNAL "")
  set(NEMRIX_UI_LIBS ${lower_ui} nemrix_${NAME}_ui CACHE INTERNAL "")
endfunction()

# One test executable per test folder from tests/<dir>/*.cpp and everything below it (ui/ tests
# and the concern folders of core included), each test suite a ctest test of its own
# (cmake/TestSuites.cmake). A nested
# folder with an executable of its own (frontpanel/elements) is left to that one: the folders are
# the ones listed in NEMRIX_TEST_DIRS.
function(nemrix_subsystem_tests NAME DIR)
  file(GLOB_RECURSE test_src CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/${DIR}/*.cpp")
  foreach(other ${NEMRIX_TEST_DIRS})
    string(FIND "${other}" "${DIR}/" at)
    if(at EQUAL 0)
      list(FILTER test_src EXCLUDE REGEX "^${PROJECT_SOURCE_DIR}/tests/${other}/")
    endif()
  endforeach()
  if(NOT test_src)
    return()
  endif()
  add_executable(test_${NAME} ${test_src})
  target_link_libraries(test_${NAME} PRIVATE nemrix_testsupport nemrix_${NAME}_ui ${NEMRIX_UI_LIBS}
                        GTest::gtest GTest::gmock)
  target_include_directories(test_${NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  nemrix_fast_build(test_${NAME} tests)
  nemrix_test_suites(test_${NAME})
endfunction()
