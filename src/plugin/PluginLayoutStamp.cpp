// PluginLayoutStamp.cpp: the layout stamp a plugin library exports. Compiled into each
// plugin library (orb_plugin, orbelune_add_plugin), never into the host: an archived
// definition would be hidden from the export table.
#include "plugin/PluginLayoutStamp.h"

#ifndef ORB_PLUGIN_LAYOUT_STAMP
#define ORB_PLUGIN_LAYOUT_STAMP kPluginLayoutStamp
#endif

const uint32_t OrbeluneLayoutStamp = ORB_PLUGIN_LAYOUT_STAMP;
