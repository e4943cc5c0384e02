# Every library comes from Debian's packages (tools/packages.txt); nothing is vendored.
# What the framework links is found by the file the installed package uses as well.
include(${CMAKE_CURRENT_LIST_DIR}/OrbeluneDependencies.cmake)
find_package(GTest REQUIRED)
if(ORBELUNE_BENCH)
  find_package(benchmark REQUIRED)
endif()
include(GoogleTest)
