// PluginEntry.cpp: the ten exports of a shipped plugin library, answered from its class
// table. Compiled into each library (not archived), so that the exports stay visible.
#include "common/PluginEntry.h"
#include "plugin/PluginInterface.h"
#include "script/PluginObject.h"

bool InitQRNDll(PluginInitData* pData) {
    if (!pData) {
        return false;
    }
    AdoptHostServices(pData);
    return true;
}

bool CloseQRNDll() { return true; }

void RefreshStaticData() {}

int GetPluginClassTypeCount() { return ShippedClassTable().GetTypeCount(); }

int GetPluginClassType(int nIndex, char* szBuffer) { return ShippedClassTable().GetType(nIndex, szBuffer); }

int GetPluginClassCount(const char* szType) { return ShippedClassTable().GetClassCount(szType); }

int GetPluginClassName(const char* szType, int nIndex, char* szBuffer) {
    return ShippedClassTable().GetClassName(szType, nIndex, szBuffer);
}

CPluginObject* NewPlugin(const char* szType, const char* szClass) { return ShippedClassTable().New(szType, szClass); }

bool DeletePlugin(CPluginObject* pObject) {
    delete pObject;
    return true;
}

bool NotifyCreateRC() { return true; }
