// A test plugin that lacks one entry point (chosen at build time): the host must not use it.
#include "plugin/PluginClassTable.h"
#include "plugin/PluginInterface.h"
#include "plugin/RecordingPlugin.h"
#include "script/Effect.h"

namespace {

// Offers one effect class through a class table and leaves out RefreshStaticData or NotifyCreateRC
// when the build defines the matching OMIT_ macro. The class queries and NewPlugin all answer from
// kTable, and DeletePlugin destroys the object. Only InitQRNDll writes to the record, so its line
// is the one trace a host test can find of this library being called.
class CLackingEffect : public CEffect {
public:
    std::string GetClassName() const override { return "LackingEffect"; }
    bool LoadData(const ResourceList&) override { return true; }
    bool Free() override { return true; }
    bool DoFrame(CDemo*, float, float) override { return true; }
};

const PluginClassEntry kClasses[] = {{"Effect", "LackingEffect", &CreatePluginObject<CLackingEffect>}};
const CPluginClassTable kTable(kClasses);

} // namespace

bool InitQRNDll(PluginInitData* pData)
{
    // Must come before AppendRecord, which writes to whatever CSharedOptions::Instance() returns
    // in this library.
    AdoptHostServices(pData);
    AppendRecord("lacking.InitQRNDll");
    return true;
}

bool CloseQRNDll() { return true; }

#ifndef OMIT_REFRESH_STATIC_DATA
void RefreshStaticData() {}
#endif

int GetPluginClassTypeCount() { return kTable.GetTypeCount(); }
int GetPluginClassType(int nIndex, char* szBuffer) { return kTable.GetType(nIndex, szBuffer); }
int GetPluginClassCount(const char* szType) { return kTable.GetClassCount(szType); }
int GetPluginClassName(const char* szType, int nIndex, char* szBuffer)
{
    return kTable.GetClassName(szType, nIndex, szBuffer);
}
CPluginObject* NewPlugin(const char* szType, const char* szClass) { return kTable.New(szType, szClass); }

bool DeletePlugin(CPluginObject* pObject)
{
    delete pObject;
    return true;
}

#ifndef OMIT_NOTIFY_CREATE_RC
bool NotifyCreateRC() { return true; }
#endif
