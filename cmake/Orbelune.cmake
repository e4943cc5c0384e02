# Build helpers shared by every folder.
#
# orb_subsystem(NAME SOURCES ... [LIBS ...])
#   One subsystem of the framework as an object library orb_NAME. The framework static
#   library orbelune_framework is made of every subsystem's objects (src/CMakeLists.txt).
# orb_test(NAME SOURCES ... USES subsystem... [LIBS ...] [LABELS ...])
#   A GoogleTest executable linked with the objects of the named subsystems; every test case
#   becomes one CTest test. Label gl marks suites that need a display; PROPERTIES are CTest
#   properties (RESOURCE_LOCK display_mode for tests that switch the screen's mode).
# orb_plugin(NAME SOURCES ... [OUTPUT_DIRECTORY dir])
#   A plugin library NAME.dll that links the framework and exports only its entry points.

add_library(orb_options INTERFACE)
target_compile_options(orb_options INTERFACE -Wall -Wextra -Wpedantic -Wno-unused-parameter)
if(ORBELUNE_WERROR)
  target_compile_options(orb_options INTERFACE -Werror)
endif()
if(ORBELUNE_SANITIZE)
  target_compile_options(orb_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(orb_options INTERFACE -fsanitize=address,undefined)
endif()

function(orb_subsystem name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_library(orb_${name} OBJECT ${A_SOURCES})
  target_include_directories(orb_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(orb_${name} PUBLIC orb_options ${A_LIBS})
  set_property(GLOBAL APPEND PROPERTY ORB_SUBSYSTEMS orb_${name})
endfunction()

function(orb_test name)
  cmake_parse_arguments(A "" "" "SOURCES;USES;LIBS;LABELS;PROPERTIES" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  foreach(sub ${A_USES})
    target_link_libraries(${name} PRIVATE orb_${sub})
  endforeach()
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
  target_link_options(${name} PRIVATE -Wl,--no-undefined -Wl,--exclude-libs,ALL)
endfunction()
