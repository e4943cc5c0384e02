// ExamplePlugin.cpp: the smallest useful plugin library, to copy and change.
//
// It offers one effect class, "ExampleSpinner": a square turning in the middle of the
// screen, with one script variable of a class of its own:
//
//   #Effect #Name = "spin" #Class = "ExampleSpinner"
//   {
//     #Begin = 0 #End = 10 #Layer = 1
//     #Var #Name = "Speed" #Class = "ExampleNumber" #Value = 90
//   }
//
// A library exports ten functions (plugin/PluginInterface.h declares them, so defining them
// is all it takes) and creates its objects with new; the host deletes them through
// DeletePlugin, so the same library's delete runs.
#include "plugin/PluginClassTable.h"
#include "plugin/PluginInterface.h"
#include "script/Effect.h"
#include "script/ScriptParser.h"
#include "script/Var.h"
#include "texture/Rendering.h"

namespace {

// A variable: "#Value = <number>" on the entry's line, after its "#Class".
class CExampleNumber : public CVar {
public:
    explicit CExampleNumber(float fValue) : m_fValue(fValue) {}
    std::string GetClassName() const override { return "ExampleNumber"; }
    bool Parse(CScriptParser* pParser) override {
        return pParser->ReadFloat("#Value", '=', &m_fValue, CScriptParser::SEARCH_REST_OF_LINE);
    }
    float Get() const { return m_fValue; }

private:
    float m_fValue;
};

class CExampleSpinner : public CEffect {
public:
    CExampleSpinner() { DefineVar("Speed", &m_speed); }

    // The name the class is offered under (the table below): the host routes by it.
    std::string GetClassName() const override { return "ExampleSpinner"; }
    // Load textures, build meshes here: the render context is current.
    bool LoadData(const ResourceList&) override { return true; }
    bool Free() override { return true; }
    // fEffectTime runs from 0 at the effect's #Begin.
    bool DoFrame(CDemo*, float fEffectTime, float) override {
        const float colour[4] = {1.0f, 0.6f, 0.2f, 1.0f};
        return UtilGL::Rendering::DrawCenteredQuad(nullptr, 0.5f, 0.5f, 0.3f, 0.3f, fEffectTime * m_speed.Get(),
                                                   colour, 1, 0);
    }
    // Timed commands: "#Command <text> #Time = t" in the script.
    bool ExecuteCommand(const std::string& strCommand) override { return strCommand == "noop"; }

private:
    CExampleNumber m_speed{45.0f};
};

const PluginClassEntry kClasses[] = {
    {"Effect", "ExampleSpinner", &CreatePluginObject<CExampleSpinner>},
};
const CPluginClassTable kTable(kClasses);

}  // namespace

// The host's services (log, render context data, ...) for this library's copy of the framework.
bool InitQRNDll(PluginInitData* pData) {
    if (pData) {
        AdoptHostServices(pData);
    }
    return pData != nullptr;
}
bool CloseQRNDll() { return true; }
void RefreshStaticData() {}
int GetPluginClassTypeCount() { return kTable.GetTypeCount(); }
int GetPluginClassType(int nIndex, char* szBuffer) { return kTable.GetType(nIndex, szBuffer); }
int GetPluginClassCount(const char* szType) { return kTable.GetClassCount(szType); }
int GetPluginClassName(const char* szType, int nIndex, char* szBuffer) {
    return kTable.GetClassName(szType, nIndex, szBuffer);
}
CPluginObject* NewPlugin(const char* szType, const char* szClass) { return kTable.New(szType, szClass); }
bool DeletePlugin(CPluginObject* pObject) {
    delete pObject;
    return true;
}
bool NotifyCreateRC() { return true; }
