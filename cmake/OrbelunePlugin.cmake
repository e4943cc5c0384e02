# orbelune_add_plugin(NAME SOURCES ... [LIBS ...] [OUTPUT_DIRECTORY dir] [NO_LAYOUT_STAMP])
#   A plugin library NAME.dll (the name it has on every system) built from SOURCES and the
#   framework, exporting only the ten entry points and the layout stamp
#   (NO_LAYOUT_STAMP: without it, as a library built elsewhere may be).
#
# Shared by the player's own tree and the installed package (OrbeluneConfig.cmake), which
# set ORBELUNE_FRAMEWORK (what a plugin links), ORBELUNE_EXPORT_MAP (the linker's export
# list) and ORBELUNE_LAYOUT_STAMP_SOURCE (the stamp's definition) before including it.
function(orbelune_add_plugin name)
  cmake_parse_arguments(A "NO_LAYOUT_STAMP" "OUTPUT_DIRECTORY" "SOURCES;LIBS" ${ARGN})
  set(sources ${A_SOURCES})
  if(NOT A_NO_LAYOUT_STAMP)
    list(APPEND sources ${ORBELUNE_LAYOUT_STAMP_SOURCE})
  endif()
  add_library(${name} MODULE ${sources})
  # Hidden visibility: the exports are the declarations marked ORB_PLUGIN_EXPORT.
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".dll"
    CXX_STANDARD 20 CXX_STANDARD_REQUIRED ON CXX_EXTENSIONS OFF POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden C_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  if(A_OUTPUT_DIRECTORY)
    set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${A_OUTPUT_DIRECTORY})
  endif()
  target_link_libraries(${name} PRIVATE ${ORBELUNE_FRAMEWORK} ${A_LIBS})
  if(WIN32)
    # A DLL exports exactly what is marked __declspec(dllexport) (ORB_PLUGIN_EXPORT): the
    # linker exports nothing else once one symbol is marked. The sources see the framework's
    # one way into <windows.h> first, as the framework's own do.
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
    target_compile_options(${name} PRIVATE "SHELL:-include platform/win32/WindowsApi.h")
    return()
  endif()
  # Only the system libraries whose code the plugin's objects call are loaded with it.
  target_link_options(${name} PRIVATE -Wl,--no-undefined -Wl,--exclude-libs,ALL -Wl,--as-needed
    -Wl,--version-script=${ORBELUNE_EXPORT_MAP})
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${ORBELUNE_EXPORT_MAP})
endfunction()

