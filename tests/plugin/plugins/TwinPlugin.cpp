// A test plugin built twice (TWIN_LIBRARY "twin_a" and "twin_b"): both offer the class
// "TwinEffect", each also one class of its own. It creates a class by name whatever type
// is asked for, so that the host's own type check is what a wrong request meets.
#include <cstring>
#include <string>

#include "plugin/PluginInterface.h"
#include "plugin/RecordingPlugin.h"
#include "script/Effect.h"

namespace {

const std::string kLibrary = TWIN_LIBRARY;
const std::string kClasses[] = {"TwinEffect", "Only_" + kLibrary};

class CTwinEffect : public CEffect {
public:
    explicit CTwinEffect(const std::string& strClass) : m_strClass(strClass) {}
    std::string GetClassName() const override { return m_strClass; }
    // Tells which library made the object.
    std::string GetDescription() const override { return kLibrary; }
    bool LoadData(const ResourceList&) override { return true; }
    bool Free() override { return true; }
    bool DoFrame(CDemo*, float, float) override { return true; }

private:
    std::string m_strClass;
};

} // namespace

bool InitQRNDll(PluginInitData* pData)
{
    AdoptHostServices(pData);
    AppendRecord(kLibrary + ".InitQRNDll");
    return true;
}

bool CloseQRNDll()
{
    AppendRecord(kLibrary + ".CloseQRNDll");
    return true;
}

void RefreshStaticData() {}

int GetPluginClassTypeCount() { return 1; }
int GetPluginClassType(int nIndex, char* szBuffer) { return nIndex == 0 ? CopyPluginText("Effect", szBuffer) : 0; }
int GetPluginClassCount(const char* szType) { return std::strcmp(szType, "Effect") == 0 ? 2 : 0; }
int GetPluginClassName(const char* szType, int nIndex, char* szBuffer)
{
    return nIndex >= 0 && nIndex < 2 ? CopyPluginText(kClasses[nIndex], szBuffer) : 0;
}

CPluginObject* NewPlugin(const char* szType, const char* szClass)
{
    AppendRecord(kLibrary + ".NewPlugin(" + szType + "," + szClass + ")");
    for (const std::string& strClass : kClasses) {
        if (strClass == szClass) {
            return new CTwinEffect(strClass);
        }
    }
    return nullptr;
}

bool DeletePlugin(CPluginObject* pObject)
{
    AppendRecord(kLibrary + ".DeletePlugin(" + pObject->GetClassName() + ")");
    delete pObject;
    return true;
}

bool NotifyCreateRC()
{
    AppendRecord(kLibrary + ".NotifyCreateRC");
    return true;
}
