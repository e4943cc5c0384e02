# Build helpers shared by every folder.
#
# Layers point one way. Each subsystem is a static library that names the lower ones it
# uses, in this order (a subsystem uses only those before it; tools/CheckLayers.cmake,
# run as the test layers_point_one_way, fails on an include that points the other way):
#   platform (win32, audio) -> log -> io (io/rar) -> script -> sound, gl -> texture
#   -> plugin -> demo -> capture -> app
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
# orb_plugin(NAME SOURCES ... [LIBS ...] [OUTPUT_DIRECTORY dir] [NO_LAYOUT_STAMP])
#   A plugin library NAME.dll that links the framework and exports only its entry points
#   and the layout stamp: orbelune_add_plugin (cmake/OrbelunePlugin.cmake), as authors
#   build theirs against the installed package.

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
  # Without sources (a concern the system itself implements) only the headers and LIBS.
  set(scope PUBLIC)
  if(A_SOURCES)
    add_library(orb_${name} STATIC ${A_SOURCES})
  else()
    add_library(orb_${name} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(orb_${name} ${scope}
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/src> $<INSTALL_INTERFACE:include/orbelune>)
  list(TRANSFORM A_USES PREPEND orb_ OUTPUT_VARIABLE uses)
  target_link_libraries(orb_${name} ${scope} $<BUILD_INTERFACE:orb_options> ${uses} ${A_LIBS})
  set_property(GLOBAL APPEND PROPERTY ORB_SUBSYSTEMS orb_${name})
  install(TARGETS orb_${name} EXPORT OrbeluneTargets ARCHIVE DESTINATION lib)
endfunction()

function(orb_link_subsystems target)
  list(TRANSFORM ARGN PREPEND orb_ OUTPUT_VARIABLE subsystems)
  target_link_libraries(${target} PRIVATE ${subsystems})
endfunction()

# Suites that inspect the Linux stand-ins (X11, GTK, POSIX) themselves, not built for Windows.
set(ORB_LINUX_ONLY_SUITES)

function(orb_test name)
  cmake_parse_arguments(A "" "" "SOURCES;USES;LIBS;LABELS;PROPERTIES" ${ARGN})
  if(WIN32 AND ("gl" IN_LIST A_LABELS OR name IN_LIST ORB_LINUX_ONLY_SUITES))
    return()
  endif()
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
  # Listing the cases of a Windows suite starts Wine, which can take longer than the default.
  set(discovery)
  if(WIN32)
    set(discovery DISCOVERY_TIMEOUT 120)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST ${discovery}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ${props} ENVIRONMENT "ORBELUNE_UNATTENDED=1")
endfunction()

# The plugin libraries of this tree are built as an author's are (cmake/OrbelunePlugin.cmake),
# with this tree's warnings.
set(ORBELUNE_FRAMEWORK orbelune_framework orb_options)
set(ORBELUNE_EXPORT_MAP ${PROJECT_SOURCE_DIR}/src/plugin/PluginExports.map)
set(ORBELUNE_LAYOUT_STAMP_SOURCE ${PROJECT_SOURCE_DIR}/src/plugin/PluginLayoutStamp.cpp)
include(${CMAKE_CURRENT_LIST_DIR}/OrbelunePlugin.cmake)

function(orb_plugin name)
  orbelune_add_plugin(${name} ${ARGN})
endfunction()
