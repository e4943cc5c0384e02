# OrbeluneConfig.cmake: the installed framework, for plugin libraries built outside the
# player's tree:
#   find_package(Orbelune REQUIRED)
#   orbelune_add_plugin(myeffects SOURCES MyEffects.cpp)
# Orbelune::framework is every framework library; a plugin takes from them what it uses.
include(${CMAKE_CURRENT_LIST_DIR}/OrbeluneDependencies.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/OrbeluneTargets.cmake)

get_filename_component(ORBELUNE_PREFIX "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
set(ORBELUNE_FRAMEWORK Orbelune::framework)
set(ORBELUNE_EXPORT_MAP ${ORBELUNE_PREFIX}/share/orbelune/PluginExports.map)
set(ORBELUNE_LAYOUT_STAMP_SOURCE ${ORBELUNE_PREFIX}/share/orbelune/PluginLayoutStamp.cpp)
set(ORBELUNE_PLAYER ${ORBELUNE_PREFIX}/bin/orbelune)
include(${CMAKE_CURRENT_LIST_DIR}/OrbelunePlugin.cmake)
