// DemoTestPlugin.cpp: a plugin library for the demo's tests.
//
// Its objects write every call the host makes on them to the shared log, one line each,
// prefixed with "@", so a test reads back the exact call sequence; "@made <class>" and
// "... destroyed" mark each object's life:
//   Effect   "TraceEffect"        draws a white quad over the viewport; command "fail"
//                                 fails, any other succeeds; "move <begin> <end> <layer>"
//                                 moves the effect and "add <time> <text>" gives it a
//                                 command, from this library's code
//   Effect   "FailingLoadEffect"  its LoadData logs a nested line and fails
//   Resource "TraceResource"      loads nothing, always succeeds
//   Resource "PathResource"       needs "#AdditionalPath"
//   Resource "FailingResource"    its Load fails
#include <cstdio>
#include <cstring>
#include <string>

#include "log/Logger.h"
#include "plugin/PluginInterface.h"
#include "script/Effect.h"
#include "script/Resource.h"
#include "texture/Rendering.h"

namespace {

// Answers the host's calls with log lines and fixed results, so a test can provoke both success
// and failure by choosing a class name. One C++ class serves each plugin type, and the name stored
// in the object picks the behaviour that differs. The query functions at the end list types and
// class names by index from constant tables, and NewPlugin looks the requested name up in the same
// tables, so what is listed is also what can be made. An object made there goes back through
// DeletePlugin.
class CTraceEffect : public CEffect {
public:
    explicit CTraceEffect(const char* szClass) : m_strClass(szClass) {}
    // The base part still exists while this body runs, so the object's name can still be logged.
    ~CTraceEffect() override { Trace("destroyed"); }

    std::string GetClassName() const override { return m_strClass; }

    bool LoadData(const ResourceList& resources) override
    {
        Trace("LoadData");
        // The call is logged before the outcome is decided, so the failing class leaves two lines:
        // the call and then the nested one.
        if (m_strClass == "FailingLoadEffect") {
            CLogger::Instance().Write("\n@nested failure of %s", GetNameRef().c_str());
            return false;
        }
        return true;
    }
    bool Free() override { return Trace("Free"); }
    bool DoFrame(CDemo* pDemo, float fEffectTime, float fDemoTime) override
    {
        static const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        UtilGL::Rendering::DrawQuad(nullptr, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, kWhite, 1, 0);
        return TraceFrame("DoFrame", fEffectTime, fDemoTime);
    }
    bool ExecuteCommand(const std::string& strCommand) override
    {
        // The brackets make an empty command, or blanks at either end of it, visible in the log.
        CLogger::Instance().Write("\n@%s ExecuteCommand <%s>", GetNameRef().c_str(), strCommand.c_str());
        float fBegin = 0.0f, fEnd = 0.0f;
        int nLayer = 0, nTextAt = 0;
        // All three numbers must be read: "move 1 2" yields only two, changes no timing and still
        // counts as a success below.
        if (std::sscanf(strCommand.c_str(), "move %f %f %d", &fBegin, &fEnd, &nLayer) == 3) {
            SetTiming(fBegin, fEnd, nLayer);
        } else if (std::sscanf(strCommand.c_str(), "add %f %n", &fBegin, &nTextAt) == 1 && nTextAt > 0) {
            AddCommand(fBegin, strCommand.substr(static_cast<size_t>(nTextAt)));
        }
        return strCommand != "fail";
    }
    bool OnEnter(CDemo*, float fEffectTime, float fDemoTime) override { return TraceFrame("OnEnter", fEffectTime, fDemoTime); }
    bool OnLeave(CDemo*, float fEffectTime, float fDemoTime) override { return TraceFrame("OnLeave", fEffectTime, fDemoTime); }
    bool PrepareFrame(CDemo*, float fEffectTime, float fDemoTime) override
    {
        return TraceFrame("PrepareFrame", fEffectTime, fDemoTime);
    }
    bool FinishFrame(CDemo*, float fEffectTime, float fDemoTime) override
    {
        return TraceFrame("FinishFrame", fEffectTime, fDemoTime);
    }

private:
    bool Trace(const char* szCall) const
    {
        CLogger::Instance().Write("\n@%s %s", GetNameRef().c_str(), szCall);
        return true;
    }
    bool TraceFrame(const char* szCall, float fEffectTime, float fDemoTime) const
    {
        // Times are rounded to three decimals, so 1.23456 is logged as 1.235; expected lines need
        // the same form.
        CLogger::Instance().Write("\n@%s %s %.3f %.3f", GetNameRef().c_str(), szCall, fEffectTime, fDemoTime);
        return true;
    }

    std::string m_strClass;
};

class CTraceResource : public CResource {
public:
    explicit CTraceResource(const char* szClass) : m_strClass(szClass) {}
    ~CTraceResource() override { Trace("destroyed"); }

    std::string GetClassName() const override { return m_strClass; }
    bool NeedsAdditionalPath() const override { return m_strClass == "PathResource"; }
    bool Load(const std::string& strDataArchive, const TextureLoadSettings*) override
    {
        Trace("Load");
        return m_strClass != "FailingResource";
    }
    bool Free(bool bFlag) override { return Trace(bFlag ? "Free true" : "Free false"); }

private:
    bool Trace(const char* szCall) const
    {
        // The parentheses are written even when the path is empty, so the line keeps one shape for
        // all resource classes.
        CLogger::Instance().Write("\n@%s(%s) %s", m_strName.c_str(), m_strAdditionalPath.c_str(), szCall);
        return true;
    }

    std::string m_strClass;
};

// A position in these tables is the index the host asks by. The counts returned further down are
// written out by hand: an entry added or removed here needs the matching count changed, or a
// listing would miss a name or read past the table's end.
const char* const kTypes[] = {"Effect", "Resource"};
const char* const kEffectClasses[] = {"TraceEffect", "FailingLoadEffect"};
const char* const kResourceClasses[] = {"TraceResource", "PathResource", "FailingResource"};

// The table's length is deduced from the argument, so the search follows the table as it grows.
// Letter case matters, and an unknown name gives null.
template <size_t N>
const char* FindClass(const char* const (&classes)[N], const char* szClass)
{
    for (const char* szKnown : classes) {
        if (std::strcmp(szKnown, szClass) == 0) {
            return szKnown;
        }
    }
    return nullptr;
}

}  // namespace

bool InitQRNDll(PluginInitData* pData)
{
    AdoptHostServices(pData);
    return true;
}

bool CloseQRNDll() { return true; }
void RefreshStaticData() {}
int GetPluginClassTypeCount() { return 2; }

int GetPluginClassType(int nIndex, char* szBuffer)
{
    return nIndex >= 0 && nIndex < 2 ? CopyPluginText(kTypes[nIndex], szBuffer) : 0;
}

int GetPluginClassCount(const char* szType)
{
    if (std::strcmp(szType, "Effect") == 0) {
        return 2;
    }
    return std::strcmp(szType, "Resource") == 0 ? 3 : 0;
}

int GetPluginClassName(const char* szType, int nIndex, char* szBuffer)
{
    // An unknown type has a count of 0, so every index is refused for it; past this check, a type
    // other than "Effect" can only be "Resource". Index 2 is valid for "Resource" but not for
    // "Effect".
    if (nIndex < 0 || nIndex >= GetPluginClassCount(szType)) {
        return 0;
    }
    const bool bEffect = std::strcmp(szType, "Effect") == 0;
    return CopyPluginText(bEffect ? kEffectClasses[nIndex] : kResourceClasses[nIndex], szBuffer);
}

CPluginObject* NewPlugin(const char* szType, const char* szClass)
{
    CPluginObject* pObject = nullptr;
    if (std::strcmp(szType, "Effect") == 0) {
        const char* szKnown = FindClass(kEffectClasses, szClass);
        pObject = szKnown != nullptr ? new CTraceEffect(szKnown) : nullptr;
    } else if (std::strcmp(szType, "Resource") == 0) {
        const char* szKnown = FindClass(kResourceClasses, szClass);
        pObject = szKnown != nullptr ? new CTraceResource(szKnown) : nullptr;
    }
    // An unknown type or class leaves the pointer null: the caller gets null and no "@made" line
    // is written.
    if (pObject != nullptr) {
        CLogger::Instance().Write("\n@made %s", szClass);
    }
    return pObject;
}

bool DeletePlugin(CPluginObject* pObject)
{
    // The object came from this library's new, so it is deleted here too rather than by the host.
    delete pObject;
    return true;
}

bool NotifyCreateRC()
{
    CLogger::Instance().Write("\n@NotifyCreateRC");
    return true;
}
