// BenchPlugin.cpp: the plugin library of the script-loading benchmark: one effect class,
// "BenchEffect", that holds nothing and does nothing.
#include <cstring>

#include "plugin/PluginInterface.h"
#include "script/Effect.h"

namespace {

class CBenchEffect : public CEffect {
public:
    std::string GetClassName() const override { return "BenchEffect"; }
    bool LoadData(const ResourceList&) override { return true; }
    bool Free() override { return true; }
    bool DoFrame(CDemo*, float, float) override { return true; }
    bool ExecuteCommand(const std::string&) override { return true; }
};

}  // namespace

bool InitQRNDll(PluginInitData* pData)
{
    AdoptHostServices(pData);
    return true;
}
bool CloseQRNDll() { return true; }
void RefreshStaticData() {}
int GetPluginClassTypeCount() { return 1; }
int GetPluginClassType(int nIndex, char* szBuffer) { return nIndex == 0 ? CopyPluginText("Effect", szBuffer) : 0; }
int GetPluginClassCount(const char* szType) { return std::strcmp(szType, "Effect") == 0 ? 1 : 0; }
int GetPluginClassName(const char* szType, int nIndex, char* szBuffer)
{
    return nIndex < GetPluginClassCount(szType) && nIndex == 0 ? CopyPluginText("BenchEffect", szBuffer) : 0;
}
CPluginObject* NewPlugin(const char* szType, const char* szClass)
{
    const bool bKnown = std::strcmp(szType, "Effect") == 0 && std::strcmp(szClass, "BenchEffect") == 0;
    return bKnown ? new (std::nothrow) CBenchEffect : nullptr;
}
bool DeletePlugin(CPluginObject* pObject)
{
    delete pObject;
    return true;
}
bool NotifyCreateRC() { return true; }
