// The recording test plugin: an effect and two resource classes that write every call
// they receive to the record of RecordingPlugin.h, and the variable classes they declare.
#include <cstdio>
#include <string>

#include "gl/UtilGL.h"
#include "log/Logger.h"
#include "plugin/PluginClassTable.h"
#include "plugin/PluginInterface.h"
#include "plugin/PluginManager.h"
#include "plugin/RecordingPlugin.h"
#include "script/Effect.h"
#include "script/Resource.h"
#include "script/ScriptParser.h"
#include "script/Var.h"
#include "sound/SoundSystem.h"
#include "texture/Rendering.h"
#include "texture/Texture.h"

namespace {

// Turns each host call on the library, its effect and its resources into a line of the shared
// record, mostly by way of AppendRecord. InitQRNDll has to run first, since it adopts the host's
// services through which the lines reach the host. NewPlugin then creates objects from kTable, and
// these log their own calls until DeletePlugin destroys them. Frame calls go through Record, which
// formats the times here. Script variables and name prefixes let a test choose which loads and
// commands fail.
std::string Times(float fEffectTime, float fDemoTime)
{
    // Ample room: %g writes a finite float in at most 12 characters, as in -1.23457e+38, so two of
    // them with brackets and comma take 27.
    char szTimes[64];
    std::snprintf(szTimes, sizeof(szTimes), "(%g,%g)", fEffectTime, fDemoTime);
    return szTimes;
}

// "#Value = true|false" on the rest of the entry's line.
class CFlagVar : public CVar {
public:
    std::string GetClassName() const override { return "Flag"; }
    bool Parse(CScriptParser* pParser) override
    {
        return pParser->ReadBool("#Value", '=', &bValue, CScriptParser::SEARCH_REST_OF_LINE);
    }
    bool bValue = false;
};

// "#Value = (a, b, c, d)" on the rest of the entry's line.
class CVector4Var : public CVar {
public:
    explicit CVector4Var(float a, float b, float c, float d) : afValue{a, b, c, d} {}
    std::string GetClassName() const override { return "Vector4"; }
    bool Parse(CScriptParser* pParser) override
    {
        return pParser->ReadVector4("#Value", '=', afValue, CScriptParser::SEARCH_REST_OF_LINE);
    }
    float afValue[4];
};

class CRecordingEffect : public CEffect {
public:
    // Registers the variables by address, so they have to be members that live as long as the
    // effect. The names given here are the ones a script uses.
    CRecordingEffect()
    {
        DefineVar("failLoad", &m_failLoad);
        DefineVar("color", &m_color);
        DefineVar("rect", &m_rect);
        DefineResourceSlot("input", "RecordingResource");
    }
    // GetName still works here because the CEffect part is destroyed only after this body has run.
    ~CRecordingEffect() override { AppendRecord(GetName() + ".~"); }

    std::string GetClassName() const override { return "RecordingEffect"; }

    bool LoadData(const ResourceList& resources) override
    {
        std::string strLine = GetName() + ".LoadData(";
        for (size_t i = 0; i < resources.size(); ++i) {
            // The comma goes before every name but the first: resources a and b on effect fx give
            // "fx.LoadData(a,b)", and an empty list gives "fx.LoadData()".
            strLine += (i ? "," : "") + resources[i]->GetName();
        }
        AppendRecord(strLine + ")");
        // The line is already written at this point, so a load made to fail still shows up in the
        // record.
        return !m_failLoad.bValue;
    }
    bool Free() override
    {
        AppendRecord(GetName() + ".Free()");
        return true;
    }
    bool DoFrame(CDemo* pDemo, float fEffectTime, float fDemoTime) override
    {
        // Recorded before drawing. The demo check inside Record affects only the text, so a call
        // with another demo still goes on to draw.
        Record("DoFrame", pDemo, fEffectTime, fDemoTime);
        // Transparent by default: only an effect given a colour draws.
        if (m_color.afValue[3] > 0.0f) {
            UtilGL::Rendering::DrawQuad(nullptr, m_rect.afValue[0], m_rect.afValue[1], m_rect.afValue[2],
                                        m_rect.afValue[3], 0.0f, m_color.afValue, 1, 0);
        }
        return true;
    }
    bool ExecuteCommand(const std::string& strCommand) override
    {
        AppendRecord(GetName() + ".ExecuteCommand(" + strCommand + ")");
        // Compares at most the first four characters: "fail" and "failure" return false, while
        // "fai" and an empty command return true.
        return strCommand.compare(0, 4, "fail") != 0;
    }
    bool OnEnter(CDemo* pDemo, float fEffectTime, float fDemoTime) override
    {
        return Record("OnEnter", pDemo, fEffectTime, fDemoTime);
    }
    bool OnLeave(CDemo* pDemo, float fEffectTime, float fDemoTime) override
    {
        return Record("OnLeave", pDemo, fEffectTime, fDemoTime);
    }
    bool PrepareFrame(CDemo* pDemo, float fEffectTime, float fDemoTime) override
    {
        return Record("PrepareFrame", pDemo, fEffectTime, fDemoTime);
    }
    bool FinishFrame(CDemo* pDemo, float fEffectTime, float fDemoTime) override
    {
        return Record("FinishFrame", pDemo, fEffectTime, fDemoTime);
    }

private:
    // Compares demos by pointer, not by content. Effect fx entered at effect time 0.5 and demo
    // time 12 gives "fx.OnEnter(0.5,12)". The result is always true, so the callers can return it
    // directly and no frame call reports failure.
    bool Record(const char* szCall, CDemo* pDemo, float fEffectTime, float fDemoTime)
    {
        AppendRecord(GetName() + "." + szCall + (pDemo == GetDemo() ? Times(fEffectTime, fDemoTime) : "(wrong demo)"));
        return true;
    }

    // False unless the script sets it, so an effect loads successfully by default.
    CFlagVar m_failLoad;
    CVector4Var m_color{0.0f, 0.0f, 0.0f, 0.0f};
    CVector4Var m_rect{0.0f, 0.0f, 1.0f, 1.0f};
};

class CRecordingResource : public CResource {
public:
    ~CRecordingResource() override { AppendRecord(GetName() + ".~"); }
    std::string GetClassName() const override { return "RecordingResource"; }
    bool NeedsAdditionalPath() const override
    {
        // Uses the class name, whereas Load, Free and the destructor use the object's own name.
        AppendRecord(GetClassName() + ".NeedsAdditionalPath");
        return false;
    }
    bool Load(const std::string& strDataArchive, const TextureLoadSettings* pSettings) override
    {
        // Null settings are accepted and recorded as "null"; otherwise only the bpp is kept, for
        // example "32".
        const std::string strSettings = pSettings ? std::to_string(pSettings->bpp) : "null";
        AppendRecord(GetName() + ".Load(" + strDataArchive + "," + strSettings + ")");
        // The resource's own file name decides the result, not the archive passed in.
        return GetFile().compare(0, 4, "fail") != 0;
    }
    bool Free(bool bFlag) override
    {
        AppendRecord(GetName() + ".Free(" + (bFlag ? "1" : "0") + ")");
        return true;
    }
};

// Differs from its base only in its class name and in answering true for the additional path;
// loading, freeing and destruction are recorded by the inherited code.
class CPathResource : public CRecordingResource {
public:
    std::string GetClassName() const override { return "PathResource"; }
    bool NeedsAdditionalPath() const override
    {
        AppendRecord(GetClassName() + ".NeedsAdditionalPath");
        return true;
    }
};

// Each class string equals what that class's GetClassName returns, so the NewPlugin and
// DeletePlugin lines of one object show the same name.
const PluginClassEntry kClasses[] = {
    {"Effect", "RecordingEffect", &CreatePluginObject<CRecordingEffect>},
    {"Resource", "RecordingResource", &CreatePluginObject<CRecordingResource>},
    {"Resource", "PathResource", &CreatePluginObject<CPathResource>},
};
const CPluginClassTable kTable(kClasses);

} // namespace

bool InitQRNDll(PluginInitData* pData)
{
    // Has to precede every Instance() call below, or the record, the addresses and the log message
    // would not be the host's.
    AdoptHostServices(pData);
    AppendRecord("recording.InitQRNDll");
    // What the library now reaches through its own accessors, for the host to compare.
    char szShared[256];
    // The casts are needed because %p takes void pointers. The text is limited to 255 characters.
    std::snprintf(szShared, sizeof(szShared), "recording.Shared(%p,%p,%p,%p,%p,%s,%d)",
                  static_cast<void*>(&CLogger::Instance()), static_cast<void*>(&CPluginManager::Instance()),
                  static_cast<void*>(CUtilGL::Instance()), static_cast<void*>(CWindowGL::GetClassData()),
                  static_cast<void*>(&CSoundSystem::Instance()), pData->strArchivePassword.c_str(),
                  pData->bPlayer ? 1 : 0);
    AppendRecord(szShared);
    CLogger::Instance().Write("\nrecording: logging to the host's log");
    return true;
}

bool CloseQRNDll()
{
    // Still writes through the host's options, so these must outlive this call.
    AppendRecord("recording.CloseQRNDll");
    return true;
}

void RefreshStaticData() {}

int GetPluginClassTypeCount() { return kTable.GetTypeCount(); }
int GetPluginClassType(int nIndex, char* szBuffer) { return kTable.GetType(nIndex, szBuffer); }
int GetPluginClassCount(const char* szType) { return kTable.GetClassCount(szType); }
int GetPluginClassName(const char* szType, int nIndex, char* szBuffer)
{
    return kTable.GetClassName(szType, nIndex, szBuffer);
}

CPluginObject* NewPlugin(const char* szType, const char* szClass)
{
    // Written before the lookup, so a request for a class the table lacks is recorded too. Both
    // strings must be non-null to be appended.
    AppendRecord(std::string("recording.NewPlugin(") + szType + "," + szClass + ")");
    return kTable.New(szType, szClass);
}

bool DeletePlugin(CPluginObject* pObject)
{
    // The class name has to be read before the delete. For an effect fx the record therefore shows
    // "recording.DeletePlugin(RecordingEffect)" first and "fx.~" after it. The object must not be
    // null.
    AppendRecord("recording.DeletePlugin(" + pObject->GetClassName() + ")");
    delete pObject;
    return true;
}

bool NotifyCreateRC()
{
    AppendRecord("recording.NotifyCreateRC");
    return true;
}
