# What cmake --install puts under the prefix: the player and the audio library it loads, the
# shipped plugins, and the plugin SDK (the framework's headers and libraries, a CMake package
# with orbelune_add_plugin, the author's guide and the example plugin).
#   bin/orbelune                      the player
#   lib/liborbelune_audio.so          the audio library the player and sound plugins share
#   lib/orbelune/plugins/*.dll        the shipped plugins, to copy beside a demo.txt
#   lib/liborb_*.a                    the framework, one library per subsystem
#   include/orbelune/<subsystem>/     its headers
#   lib/cmake/Orbelune/               find_package(Orbelune)
#   share/orbelune/                   the export list and layout stamp every plugin takes
#   share/doc/orbelune/               the author's guide and the example plugin
set_target_properties(orbelune PROPERTIES INSTALL_RPATH "\$ORIGIN/../lib")
install(TARGETS orbelune RUNTIME DESTINATION bin)
get_property(shipped GLOBAL PROPERTY ORB_SHIPPED_PLUGINS)
install(TARGETS ${shipped} LIBRARY DESTINATION lib/orbelune/plugins)

set_target_properties(orbelune_framework PROPERTIES EXPORT_NAME framework)
install(TARGETS orbelune_framework EXPORT OrbeluneTargets)
install(DIRECTORY src/ DESTINATION include/orbelune FILES_MATCHING PATTERN "*.h" PATTERN "*.inc")
install(EXPORT OrbeluneTargets NAMESPACE Orbelune:: DESTINATION lib/cmake/Orbelune)
install(FILES cmake/package/OrbeluneConfig.cmake cmake/OrbeluneDependencies.cmake cmake/OrbelunePlugin.cmake
  DESTINATION lib/cmake/Orbelune)
install(FILES src/plugin/PluginExports.map src/plugin/PluginLayoutStamp.cpp DESTINATION share/orbelune)
install(FILES docs/authors-guide.md DESTINATION share/doc/orbelune)
install(FILES plugins/example/CMakeLists.txt plugins/example/ExamplePlugin.cpp docs/example/demo.txt
  DESTINATION share/doc/orbelune/example)
