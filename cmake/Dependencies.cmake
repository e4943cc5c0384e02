# Every library comes from Debian's packages (tools/packages.txt); nothing is vendored.
# What the framework links is found by the file the installed package uses as well.
include(${CMAKE_CURRENT_LIST_DIR}/OrbeluneDependencies.cmake)
if(WIN32)
  # GoogleTest for Windows: the prefix's, else built here from Debian's sources.
  find_package(GTest QUIET)
  if(NOT GTest_FOUND)
    set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  endif()
else()
  find_package(GTest REQUIRED)
endif()
if(ORBELUNE_BENCH)
  find_package(benchmark REQUIRED)
endif()
include(GoogleTest)
