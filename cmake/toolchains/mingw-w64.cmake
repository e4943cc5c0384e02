# The Windows build: Debian's MinGW-w64 cross compiler for x86-64 with the POSIX thread model
# (std::thread and std::mutex need it). Libraries are looked for in the compiler's own sysroot
# and under CMAKE_PREFIX_PATH, the prefix the Windows dependencies were built into, never in
# the build machine's.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ORBELUNE_MINGW_TRIPLE x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${ORBELUNE_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ORBELUNE_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ORBELUNE_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${ORBELUNE_MINGW_TRIPLE} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads the .pc files of the prefix and the compiler's sysroot only.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/${ORBELUNE_MINGW_TRIPLE}/lib/pkgconfig")
foreach(prefix ${CMAKE_PREFIX_PATH})
  set(ENV{PKG_CONFIG_LIBDIR} "$ENV{PKG_CONFIG_LIBDIR}:${prefix}/lib/pkgconfig:${prefix}/share/pkgconfig")
endforeach()
set(ENV{PKG_CONFIG_PATH} "")
