# Build helpers shared by every folder.
#
# orb_subsystem(NAME SOURCES ... [USES subsystem...] [LIBS ...])
#   One subsystem of the framework as an object library orb_NAME. The framework static
#   library orbelune_framework is made of every subsystem's objects (src/CMakeLists.txt).
#   USES names the subsystems whose code this one calls: a test or benchmark that uses this
#   subsystem is linked with their objects too. (Object libraries do not pass their objects
#   on, and subsystems may call each other in both directions, so this is not a CMake link.)
# orb_test(NAME SOURCES ... USES subsystem... [LIBS ...] [LABELS ...])
#   A GoogleTest executable linked with the objects of the named subsystems and of every
#   subsystem they use in turn; every test case becomes one CTest test. Label gl marks suites that need a display; PROPERTIES are CTest
#   properties (RESOURCE_LOCK display_mode for tests that switch the screen's mode).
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
  add_library(orb_${name} OBJECT ${A_SOURCES})
  target_include_directories(orb_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(orb_${name} PUBLIC orb_options ${A_LIBS})
  # A subsystem named in LIBS (orb_<name>) is used as well.
  set(uses ${A_USES})
  foreach(lib ${A_LIBS})
    if(lib MATCHES "^orb_(.+)$")
      list(APPEND uses ${CMAKE_MATCH_1})
    endif()
  endforeach()
  set_property(TARGET orb_${name} PROPERTY ORB_USES ${uses})
  set_property(GLOBAL APPEND PROPERTY ORB_SUBSYSTEMS orb_${name})
endfunction()

# Links target with the objects of the given subsystems and of all they use, each once.
function(orb_link_subsystems target)
  set(linked)
  set(pending ${ARGN})
  while(pending)
    list(POP_FRONT pending sub)
    if(sub IN_LIST linked)
      continue()
    endif()
    list(APPEND linked ${sub})
    if(NOT TARGET orb_${sub})
      # A subsystem still being written: the link tells what is missing.
      message(WARNING "${target} uses ${sub}, which has no object library orb_${sub} yet")
      continue()
    endif()
    get_property(uses TARGET orb_${sub} PROPERTY ORB_USES)
    list(APPEND pending ${uses})
    target_link_libraries(${target} PRIVATE orb_${sub})
  endwhile()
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
  target_link_options(${name} PRIVATE -Wl,--no-undefined -Wl,--exclude-libs,ALL
    -Wl,--version-script=${PROJECT_SOURCE_DIR}/src/plugin/PluginExports.map)
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/src/plugin/PluginExports.map)
endfunction()
