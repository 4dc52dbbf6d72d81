# Helpers shared by the plug-in, tool and test folders.

# One GoogleTest program = one ctest entry, run under Wine through
# CMAKE_CROSSCOMPILING_EMULATOR; a crash ends it with a failing status. Programs
# that touch the registry key share a lock so that they never run in parallel
# with each other.
function(kronex_add_test name)
  cmake_parse_arguments(ARG "REGISTRY" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/UnhandledException.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  add_test(NAME ${name} COMMAND ${name})
  if(ARG_REGISTRY)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK registry)
  endif()
endfunction()
