# The publisher token given at configure time lands only in the owner-only settings file, never
# in the world-readable CMakeCache.txt, and later configures keep it until it is cleared.
# Run: cmake -DSOURCE_DIR=<repo> -DWORK_DIR=<scratch folder> -P settings_cache_test.cmake
set(token "tok-7f3a-never-in-the-cache")
set(build "${WORK_DIR}/settings_cache_build")
file(REMOVE_RECURSE "${build}")
file(MAKE_DIRECTORY "${build}")
set(settings "${build}/minicars_sdk_settings.json")

function(configure)
  execute_process(COMMAND ${CMAKE_COMMAND} -S "${SOURCE_DIR}/tests/sdk/gameinfo/settings_project" -B "${build}"
                          -DMINICARS_SOURCE_DIR=${SOURCE_DIR} ${ARGN}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "configure failed: ${out}")
  endif()
endfunction()

function(expect_token expected what)
  file(READ "${build}/CMakeCache.txt" cache)
  string(FIND "${cache}" "${token}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "${what}: CMakeCache.txt holds the token")
  endif()
  file(READ "${settings}" text)
  string(JSON got GET "${text}" corvaneToken)
  if(NOT got STREQUAL "${expected}")
    message(FATAL_ERROR "${what}: the settings file holds \"${got}\", expected \"${expected}\"")
  endif()
  execute_process(COMMAND stat -c %a "${settings}" OUTPUT_VARIABLE mode OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT mode STREQUAL "600")
    message(FATAL_ERROR "${what}: the settings file has mode ${mode}, expected 600")
  endif()
endfunction()

configure(-DMINICARS_CORVANE_TOKEN=${token} -DMINICARS_SERVER_ADDRESS=http://127.0.0.1:8750/)
expect_token("${token}" "first configure")
configure()
expect_token("${token}" "configure again without the option")
configure(-DMINICARS_CORVANE_TOKEN=)
expect_token("" "cleared")
file(REMOVE_RECURSE "${build}")
message(STATUS "the token stays out of the cache")
