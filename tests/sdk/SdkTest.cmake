# SdkTest.cmake: installs the player and the SDK into a fresh prefix, builds the example
# plugin from a copy outside the tree against it (no GoogleTest, none of the player's
# sources), and plays a script that uses it with the installed player.
#   cmake -DBUILD_DIR=<player build> -DSOURCE_DIR=<player tree> -DWORK_DIR=<scratch>
#         -DGENERATOR=<generator> [-DSANITIZE=ON] -P SdkTest.cmake
# A player built with the sanitizers installs a framework that needs their runtimes: the
# example is then built with them too, as its author would.
function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${what} failed (${result}):\n${out}\n${err}")
  endif()
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
run("cmake --install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

set(example ${WORK_DIR}/example)
set(sanitize)
if(SANITIZE)
  set(sanitize -DCMAKE_CXX_FLAGS=-fsanitize=address,undefined
    -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=address,undefined)
endif()
file(COPY ${SOURCE_DIR}/plugins/example/CMakeLists.txt ${SOURCE_DIR}/plugins/example/ExamplePlugin.cpp
  DESTINATION ${example})
run("configuring the example" ${CMAKE_COMMAND} -S ${example} -B ${example}/build -G ${GENERATOR}
  -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_EXPORT_COMPILE_COMMANDS=ON ${sanitize})
run("building the example" ${CMAKE_COMMAND} --build ${example}/build)

file(READ ${example}/build/compile_commands.json commands)
foreach(tree src plugins)
  string(FIND "${commands}" "${SOURCE_DIR}/${tree}/" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the example was compiled with the player's ${tree}/:\n${commands}")
  endif()
endforeach()
file(READ ${example}/build/CMakeCache.txt cache)
string(FIND "${cache}" "GTest" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "the example's build looked for GoogleTest")
endif()

set(production ${WORK_DIR}/production)
file(COPY ${example}/build/example.dll ${CMAKE_CURRENT_LIST_DIR}/demo.txt DESTINATION ${production})
execute_process(COMMAND ${prefix}/bin/orbelune -log WORKING_DIRECTORY ${production} RESULT_VARIABLE result
  OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(READ ${production}/log.txt log)
# Exit code 1: a complete run.
if(NOT result EQUAL 1)
  message(FATAL_ERROR "the installed player did not play the script through (exit ${result}):\n${err}\n${log}")
endif()
foreach(expected "Class \"ExampleSpinner\"" "Frame 1, time")
  string(FIND "${log}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the log lacks \"${expected}\":\n${log}")
  endif()
endforeach()
message(STATUS "example.dll built against ${prefix} and played by its player")
