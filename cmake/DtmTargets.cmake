# dtm_library(<name> [SHARED] SOURCES <files...> DEPS <targets...> [TEST_DEPS <targets...>])
# One library per directory; its tests/ folder becomes one test executable <name>_tests.
# The platform libraries are SHARED: they hold process-wide state (message queues, windows, the
# registry store, the thread error slot, the interface table) that every loaded module must share.
function(dtm_library name)
  cmake_parse_arguments(ARG "SHARED" "" "SOURCES;DEPS;TEST_DEPS" ${ARGN})
  if(ARG_SHARED)
    add_library(${name} SHARED ${ARG_SOURCES})
  else()
    add_library(${name} STATIC ${ARG_SOURCES})
  endif()
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(test_sources)
    add_executable(${name}_tests ${test_sources})
    target_link_libraries(${name}_tests PRIVATE ${name} ${ARG_TEST_DEPS} GTest::gmock GTest::gtest_main)
    gtest_discover_tests(${name}_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
  endif()
endfunction()
