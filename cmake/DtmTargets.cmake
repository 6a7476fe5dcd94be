# dtm_library(<name> [SHARED] SOURCES <files...> DEPS <targets...> [TEST_DEPS <targets...>]
#             [RESOURCES <manifest>] [TEST_LABELS <labels...>])
# One library per directory; its tests/ folder becomes one test executable <name>_tests.
# RESOURCES: the resources the manifest names are compiled into the library (dtm_add_resources).
# The platform libraries are SHARED: they hold process-wide state (message queues, windows, the
# registry store, the thread error slot, the interface table) that every loaded module must share.
# Each library's folder and dependencies are recorded for the layering check (dtm_layering_check):
# a source may include headers only of its own library and of those DEPS reach; its tests also of
# those TEST_DEPS reach. TEST_LABELS: the ctest labels of its tests.
function(dtm_library name)
  cmake_parse_arguments(ARG "SHARED" "RESOURCES" "SOURCES;DEPS;TEST_DEPS;TEST_LABELS" ${ARGN})
  if(ARG_SHARED)
    add_library(${name} SHARED ${ARG_SOURCES})
  else()
    add_library(${name} STATIC ${ARG_SOURCES})
  endif()
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  if(ARG_RESOURCES)
    dtm_add_resources(${name} ${ARG_RESOURCES})
  endif()
  dtm_record_layer(${name} "${ARG_DEPS}" "${ARG_TEST_DEPS}")
  file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(test_sources)
    add_executable(${name}_tests ${test_sources})
    target_link_libraries(${name}_tests PRIVATE ${name} ${ARG_TEST_DEPS} GTest::gmock GTest::gtest_main)
    # Parameterised tests are named by their name generators; the printed parameter value would
    # otherwise be appended to every ctest line.
    set(properties TIMEOUT 120)
    if(ARG_TEST_LABELS)
      list(APPEND properties LABELS "${ARG_TEST_LABELS}")
    endif()
    gtest_discover_tests(${name}_tests DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES ${properties})
  endif()
endfunction()

# dtm_com_server(<name> SOURCES <files...> DEPS <targets...> [EXPORTS <C++ symbol patterns...>]
#                [TEST_DEPS <targets...>] [RESOURCES <manifest>])
# A COM server: a MODULE library that exports only DllGetClassObject, DllCanUnloadNow,
# DllRegisterServer and DllUnregisterServer (plus any C++ EXPORTS patterns, e.g. "IFoo::*"), so that
# everything else binds inside the library and each server keeps its own statics (class table, lock
# count) whatever else the process has loaded. TEST_DEPS: what its tests may include beyond it.
function(dtm_com_server name)
  cmake_parse_arguments(ARG "" "RESOURCES" "SOURCES;DEPS;EXPORTS;TEST_DEPS" ${ARGN})
  add_library(${name} MODULE ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  if(ARG_RESOURCES)
    dtm_add_resources(${name} ${ARG_RESOURCES})
  endif()
  dtm_record_layer(${name} "${ARG_DEPS}" "${ARG_TEST_DEPS}")
  set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  set(map "{\n  global:\n    DllGetClassObject;\n    DllCanUnloadNow;\n    DllRegisterServer;\n    DllUnregisterServer;\n")
  if(ARG_EXPORTS)
    string(APPEND map "    extern \"C++\" {\n")
    foreach(pattern ${ARG_EXPORTS})
      string(APPEND map "      ${pattern};\n")
    endforeach()
    string(APPEND map "    };\n")
  endif()
  string(APPEND map "  local: *;\n};\n")
  set(map_file ${CMAKE_CURRENT_BINARY_DIR}/${name}.map)
  file(CONFIGURE OUTPUT ${map_file} CONTENT "${map}")
  target_link_options(${name} PRIVATE "LINKER:--version-script=${map_file}")
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${map_file})
endfunction()

# dtm_add_resources(<target> <manifest>)
# Packs the resources the manifest names (dtm_respack, platform/ui/tools) into a source compiled into
# the target, which finds them through its module handle; the target links platform_ui for it.
function(dtm_add_resources target manifest)
  get_filename_component(folder ${manifest} DIRECTORY)
  file(GLOB_RECURSE inputs CONFIGURE_DEPENDS ${folder}/*)
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp)
  add_custom_command(OUTPUT ${generated}
    COMMAND dtm_respack source ${manifest} ${generated}
    DEPENDS dtm_respack ${inputs}
    COMMENT "Packing the resources of ${target}")
  target_sources(${target} PRIVATE ${generated})
  target_link_libraries(${target} PRIVATE platform_ui)
endfunction()

# dtm_copy_gantry_resources(<target>)
# Puts GantryResources.so next to the target's file, where it looks for the shared icons.
function(dtm_copy_gantry_resources target)
  add_dependencies(${target} GantryResources)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${DTM_GANTRY_RESOURCES} $<TARGET_FILE_DIR:${target}>)
endfunction()

function(dtm_record_layer name deps test_deps)
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  # Servers built for a library's tests are part of those tests.
  if(folder MATCHES "(^|/)tests(/|$)")
    return()
  endif()
  string(JOIN " " deps_text ${deps})
  string(JOIN " " test_deps_text ${test_deps})
  set_property(GLOBAL APPEND PROPERTY DTM_LAYERS "${name}\t${folder}\t${deps_text}\t${test_deps_text}")
endfunction()

# dtm_record_tests(<executable> FILES <files...> DEPS <targets...> [TEST_DEPS <targets...>])
# A test executable that is no library's tests/ folder, for the layering check: its files (sources
# and the headers only it uses) may include headers of what DEPS and TEST_DEPS reach. A test
# executable named in TEST_DEPS reaches its own headers only.
function(dtm_record_tests name)
  cmake_parse_arguments(ARG "" "" "FILES;DEPS;TEST_DEPS" ${ARGN})
  set(files)
  foreach(file ${ARG_FILES})
    file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${file})
    list(APPEND files ${relative})
  endforeach()
  list(GET files 0 first)
  get_filename_component(folder ${first} DIRECTORY)
  string(JOIN " " deps_text ${ARG_DEPS})
  string(JOIN " " test_deps_text ${ARG_TEST_DEPS})
  string(JOIN " " files_text ${files})
  set_property(GLOBAL APPEND PROPERTY DTM_LAYERS
               "${name}\t${folder}\t${deps_text}\t${test_deps_text}\t${files_text}")
endfunction()

# dtm_add_dtm_tests(<library> [TEST_DEPS <targets...>])
# <library>_dtm_tests from the library's dtmtests/ folder: the registered DTM driven by the frame's
# end-to-end fixture, which connects it to the simulated transmitter for the online data set.
# TEST_DEPS: what the tests include beyond the library and the fixture, linked too unless they are
# test executables (*_tests). Nothing without the DTM's server and the fixture in the tree.
function(dtm_add_dtm_tests library)
  cmake_parse_arguments(ARG "" "" "TEST_DEPS" ${ARGN})
  if(NOT EXISTS ${CMAKE_SOURCE_DIR}/Tessaro/CMakeLists.txt OR NOT EXISTS ${CMAKE_SOURCE_DIR}/frame/tests/EndToEnd.cpp)
    return()
  endif()
  set(name ${library}_dtm_tests)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/dtmtests/*.cpp)
  add_executable(${name} ${sources} ${CMAKE_SOURCE_DIR}/frame/tests/EndToEnd.cpp)
  set(libraries ${ARG_TEST_DEPS})
  list(FILTER libraries EXCLUDE REGEX "_tests$")
  target_link_libraries(${name} PRIVATE ${library} ${libraries} frame_console frame_channel frame_transmitter
                        platform_fdt pugixml::pugixml GTest::gmock GTest::gtest_main)
  add_dependencies(${name} Tessaro)
  target_compile_definitions(${name} PRIVATE FRAME_DTM_SERVER="$<TARGET_FILE:Tessaro>"
                             FRAME_SCHEMA_ROOT="${CMAKE_SOURCE_DIR}/frame/schemas")
  # The frame's libraries come later in the build order: they are test dependencies here.
  dtm_record_tests(${name} FILES ${sources} DEPS ${library}
                   TEST_DEPS ${ARG_TEST_DEPS} frame_console frame_channel frame_transmitter frame_endtoend_tests
                   Tessaro_tests)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES TIMEOUT 300)
endfunction()

# dtm_layering_check(): called once at the end of the root CMakeLists.txt, when every library is
# known. Writes the manifest and adds the ctest test "layering", and "layering.check",
# "layering.order" and "layering.tests" for the check itself on a small tree: one forbidden
# include, one dependency on a library defined later, one forbidden include of a test executable.
function(dtm_layering_check)
  get_property(layers GLOBAL PROPERTY DTM_LAYERS)
  string(JOIN "\n" manifest ${layers})
  set(manifest_file ${CMAKE_BINARY_DIR}/layering.txt)
  file(CONFIGURE OUTPUT ${manifest_file} CONTENT "${manifest}\n")
  add_executable(dtm_layering_check ${CMAKE_SOURCE_DIR}/cmake/layering/CheckLayering.cpp)
  add_test(NAME layering COMMAND dtm_layering_check ${manifest_file} ${CMAKE_SOURCE_DIR})
  set(fixture ${CMAKE_SOURCE_DIR}/cmake/layering/fixture)
  add_test(NAME layering.check COMMAND dtm_layering_check ${fixture}/layering.txt ${fixture})
  set_tests_properties(layering.check PROPERTIES
    PASS_REGULAR_EXPRESSION "lower/ReachesUp.h:3: library 'lower' includes \"upper/Upper.h\" of library 'upper', which it does not depend on"
    FAIL_REGULAR_EXPRESSION "library 'upper' includes")
  add_test(NAME layering.order COMMAND dtm_layering_check ${fixture}/order.txt ${fixture})
  set_tests_properties(layering.order PROPERTIES
    PASS_REGULAR_EXPRESSION "lower: library 'lower' depends on 'upper' of upper, which comes later in the build order"
    FAIL_REGULAR_EXPRESSION "library 'upper' depends|' includes")
  add_test(NAME layering.tests COMMAND dtm_layering_check ${fixture}/tests.txt ${fixture})
  set_tests_properties(layering.tests PROPERTIES
    PASS_REGULAR_EXPRESSION "tests/LowerTest.cpp:3: library 'lower_tests' includes \"upper/Upper.h\" of library 'upper', which it does not depend on"
    FAIL_REGULAR_EXPRESSION "tests/UpperTest.cpp|tests/Helper.h")
endfunction()

# dtm_user_interface_servers(<var>)
# The user interfaces' COM servers this build has, of those the frame hosts by ProgID.
function(dtm_user_interface_servers var)
  set(found "")
  foreach(server Calderis Sorrelin Wendrake Lumivex)
    if(TARGET ${server})
      list(APPEND found ${server})
    endif()
  endforeach()
  set(${var} ${found} PARENT_SCOPE)
endfunction()
