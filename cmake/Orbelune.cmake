# Build helpers shared by every folder.
#
# Layers point one way. Each subsystem is a static library that names the lower ones it
# uses, in this order (a subsystem uses only those before it; tools/CheckLayers.cmake,
# run as the test layers_point_one_way, fails on an include that points the other way):
#   platform (win32, audio) -> log -> io (io/rar) -> script -> sound, gl -> texture
#   -> plugin -> demo -> app
#
# orb_subsystem(NAME SOURCES ... [USES subsystem...] [LIBS ...])
#   One subsystem (or part of one) as the static library orb_NAME, linked with the
#   subsystems it USES (orb_<subsystem>) and the LIBS it calls. Whoever links it gets those
#   too; the linker takes only the objects that are referenced. To add a source, add it to
#   SOURCES.
# orb_test(NAME SOURCES ... [USES subsystem...] [LIBS ...] [LABELS ...] [PROPERTIES ...])
#   A GoogleTest executable linked with the named subsystems (and whatever they use); every
#   test case becomes one CTest test. Label gl marks suites that need a display; PROPERTIES
#   are CTest properties (RESOURCE_LOCK display_mode for tests that switch the screen's mode).
# orb_link_subsystems(TARGET subsystem...)
#   Links a benchmark, fuzz target or tool with the named subsystems.
# orb_plugin(NAME SOURCES ... [LIBS ...] [OUTPUT_DIRECTORY dir])
#   A plugin library NAME.dll that links the framework and exports only its entry points.

add_library(orb_options INTERFACE)
target_compile_options(orb_options INTERFACE -Wall -Wextra -Wpedantic -Wno-unused-parameter)
if(ORBELUNE_WERROR)
  target_compile_options(orb_options INTERFACE -Werror)
endif()
if(ORBELUNE_SANITIZE)
  # GCC's flow analysis sees through the sanitizers' checks badly and reports uninitialised
  # values in the standard library (std::function, std::regex) that are not.
  target_compile_options(orb_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined -Wno-maybe-uninitialized)
  target_link_options(orb_options INTERFACE -fsanitize=address,undefined)
endif()

function(orb_subsystem name)
  cmake_parse_arguments(A "" "" "SOURCES;USES;LIBS" ${ARGN})
  add_library(orb_${name} STATIC ${A_SOURCES})
  target_include_directories(orb_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  list(TRANSFORM A_USES PREPEND orb_ OUTPUT_VARIABLE uses)
  target_link_libraries(orb_${name} PUBLIC orb_options ${uses} ${A_LIBS})
  set_property(GLOBAL APPEND PROPERTY ORB_SUBSYSTEMS orb_${name})
endfunction()

function(orb_link_subsystems target)
  list(TRANSFORM ARGN PREPEND orb_ OUTPUT_VARIABLE subsystems)
  target_link_libraries(${target} PRIVATE ${subsystems})
endfunction()

function(orb_test name)
  cmake_parse_arguments(A "" "" "SOURCES;USES;LIBS;LABELS;PROPERTIES" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  orb_link_subsystems(${name} ${A_USES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE orb_options GTest::gtest GTest::gtest_main GTest::gmock ${A_LIBS})
  target_compile_definitions(${name} PRIVATE
    ORB_SHARED_FIXTURES="${PROJECT_SOURCE_DIR}/../shared/fixtures"
    ORB_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
  set(props ${A_PROPERTIES})
  if(A_LABELS)
    list(APPEND props LABELS "${A_LABELS}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ${props} ENVIRONMENT "ORBELUNE_UNATTENDED=1")
endfunction()

function(orb_plugin name)
  cmake_parse_arguments(A "" "OUTPUT_DIRECTORY" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${A_SOURCES})
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".dll")
  if(A_OUTPUT_DIRECTORY)
    set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${A_OUTPUT_DIRECTORY})
  endif()
  target_link_libraries(${name} PRIVATE orbelune_framework orb_options ${A_LIBS})
  # Only the system libraries whose code the plugin's objects call are loaded with it.
  target_link_options(${name} PRIVATE -Wl,--no-undefined -Wl,--exclude-libs,ALL -Wl,--as-needed
    -Wl,--version-script=${PROJECT_SOURCE_DIR}/src/plugin/PluginExports.map)
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/src/plugin/PluginExports.map)
endfunction()
