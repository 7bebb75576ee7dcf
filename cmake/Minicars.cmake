# Common headers (the standard library, JSON, GoogleTest) are compiled once per build and
# reused by every target, which roughly halves a clean build on a small machine.
option(MINICARS_PCH "Precompile the common headers" ON)
if(MINICARS_PCH)
  file(WRITE ${CMAKE_BINARY_DIR}/minicars_pch.cpp "// precompiled headers only\n")
  add_library(minicars_pch STATIC ${CMAKE_BINARY_DIR}/minicars_pch.cpp)
  target_link_libraries(minicars_pch PUBLIC nlohmann_json::nlohmann_json)
  target_precompile_headers(minicars_pch PRIVATE
    <algorithm> <cmath> <cstdint> <functional> <map> <memory> <optional> <sstream> <string>
    <string_view> <unordered_map> <utility> <vector> <nlohmann/json.hpp>)
endif()

# minicars_library(NAME SOURCES ... DEPS ...): one library target per folder, static, or shared
# with MINICARS_SHARED_LIBS (see the top CMakeLists.txt).
function(minicars_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  if(MINICARS_SHARED_LIBS)
    add_library(${name} SHARED ${ARG_SOURCES})
  else()
    add_library(${name} STATIC ${ARG_SOURCES})
  endif()
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  if(MINICARS_PCH)
    target_precompile_headers(${name} REUSE_FROM minicars_pch)
  endif()
endfunction()

# minicars_test(NAME SOURCES ... DEPS ...): one GoogleTest executable, its cases registered with CTest.
# A test program; TIMEOUT (seconds) gives its tests a longer limit than the test command's default.
function(minicars_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} minicars_testsupport GTest::gtest GTest::gtest_main)
  if(MINICARS_PCH)
    target_precompile_headers(${name} REUSE_FROM minicars_test_pch)
  endif()
  target_compile_definitions(${name} PRIVATE MINICARS_CONTENT_DIR="${MINICARS_CONTENT_DIR}")
  set(properties ENVIRONMENT "MINICARS_CONTENT_DIR=${MINICARS_CONTENT_DIR}")
  if(ARG_TIMEOUT)
    list(APPEND properties TIMEOUT ${ARG_TIMEOUT})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()
