# The Windows build's own settings (a cross build: cmake/toolchains/mingw-w64.cmake).

# Every source sees WindowsApi.h first, as <GL/gl.h> would otherwise include <windows.h> with
# all of its macros.
target_compile_options(orb_options INTERFACE "SHELL:-include ${PROJECT_SOURCE_DIR}/src/platform/win32/WindowsApi.h")
# GCC 12 at -O3 sees overlapping copies in std::string's inlined code where there are none.
target_compile_options(orb_options INTERFACE -Wno-restrict)

# The build runs its own programs (the generators of the title picture and the sample, the
# test suites) under Wine, with the DLLs they load found in the build, the prefix of the
# Windows libraries and the compiler's runtime.
if(CMAKE_CROSSCOMPILING)
  find_program(ORBELUNE_WINE NAMES wine64 wine REQUIRED)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-libgcc-file-name
    OUTPUT_VARIABLE libgcc OUTPUT_STRIP_TRAILING_WHITESPACE)
  get_filename_component(runtime_dir ${libgcc} DIRECTORY)
  set(dll_dirs ${CMAKE_BINARY_DIR}/src/platform/audio ${runtime_dir})
  foreach(prefix ${CMAKE_PREFIX_PATH} ${CMAKE_FIND_ROOT_PATH})
    list(APPEND dll_dirs ${prefix}/bin ${prefix}/lib)
  endforeach()
  set(wine_path "")
  foreach(dir ${dll_dirs})
    string(APPEND wine_path "Z:${dir};")
  endforeach()
  set(ORBELUNE_WINE_RUN ${CMAKE_BINARY_DIR}/wine-run)
  file(WRITE ${ORBELUNE_WINE_RUN} "#!/bin/sh\n# A program of the Windows build under Wine.\n"
    "WINEPATH='${wine_path}' WINEDEBUG=\${WINEDEBUG:--all} exec '${ORBELUNE_WINE}' \"\$@\"\n")
  file(CHMOD ${ORBELUNE_WINE_RUN} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ORBELUNE_WINE_RUN})
endif()
