// PluginManagerOverride.cpp: the plugin manager's instance override, apart from the
// manager, so that a plugin library points it at the host's manager without taking the
// manager's code (libraries, file search, the services it hands over).
#include "plugin/PluginManager.h"

CPluginManager* CPluginManager::s_pOverride = nullptr;

void CPluginManager::SetInstanceOverride(CPluginManager* pManager)
{
    s_pOverride = pManager;
}
