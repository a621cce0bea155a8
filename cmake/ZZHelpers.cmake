# Small helpers shared by every folder's CMakeLists.

# zz_library(<target> [DEPS <targets...>]) builds the folder's sources (globbed, so a new
# file needs no edit here) into a static library whose headers are included by folder name,
# e.g. #include "posprinter/kvutil.h".
function(zz_library target)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/*.ui ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "/${ex}$")
  endforeach()
  set(has_cpp FALSE)
  foreach(s IN LISTS sources)
    if(s MATCHES "\\.cpp$")
      set(has_cpp TRUE)
    endif()
  endforeach()
  if(has_cpp)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# Whether a test source works with dates and times (date and time values, the engine's clock,
# the time zone, a date written as users read it): such a program's tests carry the label
# "datahora", which scripts/test runs once more in a time zone east of UTC.
function(zz_uses_dates source result)
  file(READ ${source} text)
  string(REGEX MATCH
         "DateTime|QDate[^a-zA-Z]|QTime[^a-zA-Z]|timeSpec|Qt::UTC|kvutil_data\\.h|FormatarData|dhEmi|TIMESTAMP|[Tt]imestamp|CURRENT_(DATE|TIME)|\"TZ\"|TZ=|[0-9][0-9]/[0-9][0-9]/[0-9][0-9][0-9][0-9]"
         found "${text}")
  if(found)
    set(${result} TRUE PARENT_SCOPE)
  else()
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()

# zz_tests(<prefix> LIBS <targets...> [EXTRA <sources...>] [GUI]) makes one GoogleTest program
# per test_*.cpp of the folder, named <prefix>_<file>, registered with ctest. GUI programs run
# under a QApplication (offscreen), the others under a QCoreApplication; each GUI program also
# runs once whole on a virtual X display (xcb, 1920x1080) as xvfb_<program>, labelled "xvfb".
# A program working with dates and times is labelled "datahora" too (zz_uses_dates).
function(zz_tests prefix)
  cmake_parse_arguments(ARG "GUI" "" "LIBS;EXTRA;LABELS" ${ARGN})
  if(ARG_GUI)
    set(main zz_testmain_gui)
  else()
    set(main zz_testmain)
  endif()
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp)
  foreach(t IN LISTS tests)
    get_filename_component(name ${t} NAME_WE)
    set(exe ${prefix}_${name})
    add_executable(${exe} ${t} ${ARG_EXTRA})
    target_link_libraries(${exe} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock ${main})
    set(labels ${prefix} ${ARG_LABELS})
    zz_uses_dates(${t} dates)
    if(dates)
      list(APPEND labels datahora)
    endif()
    gtest_discover_tests(${exe} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                         PROPERTIES LABELS ${prefix}
                         ENVIRONMENT "ZZ_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
    # The other labels are set once the tests are discovered: given through the PROPERTIES
    # above, all but the first would be lost (the second taken for a property's name).
    set(labels_file ${CMAKE_CURRENT_BINARY_DIR}/${exe}_labels.cmake)
    file(WRITE ${labels_file}
         "if(${exe}_TESTS)\n"
         "  set_tests_properties(\${${exe}_TESTS} PROPERTIES LABELS \"${labels}\")\n"
         "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels_file})
    if(ARG_GUI)
      add_test(NAME xvfb_${exe}
               COMMAND ${PROJECT_SOURCE_DIR}/tests/common/run_on_xvfb.sh $<TARGET_FILE:${exe}>)
      set_tests_properties(xvfb_${exe} PROPERTIES LABELS "xvfb;${prefix};${ARG_LABELS}"
                           ENVIRONMENT "ZZ_SOURCE_DIR=${PROJECT_SOURCE_DIR}" TIMEOUT 1800)
    endif()
  endforeach()
endfunction()

# zz_app_library(<target> DEPS <targets...> [EXCLUDE <files...>]): a layer of the application.
# Its screens keep their layouts in resources/forms as Qt Designer files, and their headers
# include the generated layout classes, so the layers above see this layer's generated headers.
function(zz_app_library target)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  zz_library(${target} DEPS ${ARG_DEPS} EXCLUDE ${ARG_EXCLUDE})
  set_property(TARGET ${target} PROPERTY AUTOUIC_SEARCH_PATHS ${PROJECT_SOURCE_DIR}/resources/forms)
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/include)
endfunction()
