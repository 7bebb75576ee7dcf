# minicars_library(NAME SOURCES ... DEPS ...): one library target per folder.
function(minicars_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# minicars_test(NAME SOURCES ... DEPS ...): one GoogleTest executable, its cases registered with CTest.
function(minicars_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} minicars_testsupport GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE MINICARS_CONTENT_DIR="${MINICARS_CONTENT_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "MINICARS_CONTENT_DIR=${MINICARS_CONTENT_DIR}")
endfunction()
