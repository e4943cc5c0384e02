// CaptureTestPlugin.cpp: effects whose pictures and sounds a capture can be checked against.
//   Effect "TimeColour"  clears the screen to a colour that tells the demo time:
//                        red = t / 4 (of a four-second cycle), green = the fraction of t's
//                        second, blue 0.25 (TimeColourOf below, shared with the tests)
//   Effect "Beep"        plays a 1000 Hz tone through the sound system from its begin,
//                        as a plugin's own sound
#include <cmath>
#include <cstring>
#include <vector>

#include "io/InputMemory.h"
#include "plugin/PluginClassTable.h"
#include "plugin/PluginInterface.h"
#include "script/Effect.h"
#include "sound/SoundModule.h"
#include "sound/SoundSystem.h"

#include "capture/plugin/CaptureTestSignals.h"

#include <GL/gl.h>

namespace {

class CTimeColour : public CEffect {
public:
    std::string GetClassName() const override { return "TimeColour"; }
    bool LoadData(const ResourceList&) override { return true; }
    bool Free() override { return true; }
    bool DoFrame(CDemo*, float, float fDemoTime) override
    {
        const TimeColour colour = TimeColourOf(fDemoTime);
        glClearColor(colour.r, colour.g, colour.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return true;
    }
    bool ExecuteCommand(const std::string&) override { return false; }
};

class CBeep : public CEffect {
public:
    ~CBeep() override { Free(); }
    std::string GetClassName() const override { return "Beep"; }
    bool LoadData(const ResourceList&) override
    {
        m_wav = MakeToneWav(kBeepHz, 0.2f, 4.0f);
        CInputMemory input;
        input.Open(m_wav.data(), static_cast<int>(m_wav.size()));
        m_pSound = CSoundSystem::Instance().LoadSound(&input, "wav");
        return m_pSound != nullptr;
    }
    bool Free() override
    {
        delete m_pSound;
        m_pSound = nullptr;
        return true;
    }
    bool OnEnter(CDemo*, float, float) override { return m_pSound != nullptr && m_pSound->Play(); }
    bool DoFrame(CDemo*, float, float) override { return true; }
    bool ExecuteCommand(const std::string&) override { return false; }

private:
    std::vector<unsigned char> m_wav;
    CSoundModule* m_pSound = nullptr;
};

const PluginClassEntry kClasses[] = {
    {"Effect", "TimeColour", &CreatePluginObject<CTimeColour>},
    {"Effect", "Beep", &CreatePluginObject<CBeep>},
};
const CPluginClassTable kTable(kClasses);

}  // namespace

bool InitQRNDll(PluginInitData* pData)
{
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
bool NotifyCreateRC() { return true; }
