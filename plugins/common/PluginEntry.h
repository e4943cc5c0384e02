// PluginEntry.h: what a shipped plugin library defines so that PluginEntry.cpp can answer
// the ten exports for it: its class table. An object's GetClassName must return the name it
// is listed under, since the host routes DeletePlugin by it.
#pragma once

#include "plugin/PluginClassTable.h"

const CPluginClassTable& ShippedClassTable();
