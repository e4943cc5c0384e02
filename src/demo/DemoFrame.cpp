// DemoFrame.cpp: CDemo::RenderFrame, one frame of the demo at a given demo time.
//
// Order of a frame: viewport, OnFrameBegin, active list (begin <= t < end, layer not
// hidden) sorted by layer, the commands that fell due, enter, leave, prepare, draw (between
// OnEffectBegin and OnEffectEnd), finish, OnFrameEnd, swap. Commands run before enter, so
// a command at an effect's first instant is executed before the effect's OnEnter.
#include "demo/Demo.h"

#include <algorithm>

#include "demo/FrameCommands.h"
#include "log/Logger.h"
#include "platform/win32/Wgl.h"
#include "script/Effect.h"

namespace {

// Frames walk long lists of plugin objects spread over the heap: fetching entries ahead
// keeps the reads overlapped instead of waiting on each in turn.
constexpr size_t kEffectPrefetchDistance = 32;
constexpr size_t kCommandPrefetchDistance = 4;

inline void Prefetch(const void* pAddress)
{
#if defined(__GNUC__)
    __builtin_prefetch(pAddress);
#else
    (void)pAddress;
#endif
}

}  // namespace

bool CDemo::RenderFrame(float fTime, bool bSwapBuffers)
{
    const float fLastTime = m_fLastFrameTime;
    const uint32_t uFrame = m_uFrameCount;

    ApplyViewport();
    OnFrameBegin(fTime, uFrame);
    CollectActiveEffects(fTime);
    RunCommands(fTime, fLastTime);
    NotifyEnterAndLeave(fTime);
    DrawActiveEffects(fTime);
    OnFrameEnd(fTime, uFrame);
    if (bSwapBuffers) {
        SwapBuffers(GetHDC());
    }
    m_activeEffects.EndFrame();
    m_fLastFrameTime = fTime;
    m_uFrameCount = uFrame + 1;
    return true;
}

bool CDemo::IsLayerHidden(int nLayer) const
{
    return std::find(m_vecHiddenLayers.begin(), m_vecHiddenLayers.end(), nLayer) != m_vecHiddenLayers.end();
}

void CDemo::CollectActiveEffects(float fTime)
{
    m_activeEffects.BeginFrame(m_vecEffects.size());
    const size_t nCount = m_vecEffects.size();
    for (size_t i = 0; i < nCount; ++i) {
        // Every effect's timing is read every frame: an effect may move itself.
        if (i + kEffectPrefetchDistance < nCount) {
            Prefetch(m_vecEffects[i + kEffectPrefetchDistance]);
        }
        CEffect* pEffect = m_vecEffects[i];
        if (pEffect->GetBeginTime() <= fTime && fTime < pEffect->GetEndTime() &&
            !IsLayerHidden(pEffect->GetLayer())) {
            m_activeEffects.Add(pEffect, pEffect->GetLayer(), static_cast<uint32_t>(i));
            Prefetch(&pEffect->GetCommands());
        }
    }
    m_activeEffects.SortByLayer();
}

void CDemo::ExecuteCommand(CEffect* pEffect, int nCommand)
{
    float fCommandTime = 0.0f;
    std::string strCommand;
    pEffect->GetCommand(nCommand, &fCommandTime, &strCommand);
    if (!pEffect->ExecuteCommand(strCommand)) {
        ReportRuntimeError(pEffect, "Error executing command <%s>", strCommand.c_str());
    }
}

void CDemo::RunCommands(float fTime, float fLastTime)
{
    const std::vector<CActiveEffectLists::Entry>& active = m_activeEffects.Current();
    for (size_t i = 0; i < active.size(); ++i) {
        if (i + kCommandPrefetchDistance < active.size()) {
            Prefetch(active[i + kCommandPrefetchDistance].pEffect->GetCommands().data());
        }
        CEffect* pEffect = active[i].pEffect;
        const int nCount = pEffect->GetCommandCount();
        if (nCount == 0) {
            continue;
        }
        // Times only: a command's text is copied just when it runs. The list is fetched
        // on every look, since a command may add commands to its own effect.
        const float fBegin = pEffect->GetBeginTime();
        const auto timeAt = [pEffect, fBegin](int k) { return fBegin + pEffect->GetCommands()[k].fTime; };
        if (fTime > fLastTime) {
            const int nCommand = FindCommandToRun(nCount, timeAt, fLastTime, fTime);
            if (nCommand >= 0) {
                ExecuteCommand(pEffect, nCommand);
            }
        } else {
            ForEachRewoundCommand(nCount, timeAt, fTime, fLastTime, [&](int nRewound) {
                for (int k = 0; k < nRewound; ++k) {
                    ExecuteCommand(pEffect, k);
                }
            });
        }
    }
}

void CDemo::NotifyEnterAndLeave(float fTime)
{
    for (const CActiveEffectLists::Entry& entry : m_activeEffects.Current()) {
        if (!m_activeEffects.WasActive(entry.uIndex)) {
            CEffect* pEffect = entry.pEffect;
            pEffect->OnEnter(this, fTime - pEffect->GetBeginTime(), fTime);
        }
    }
    for (const CActiveEffectLists::Entry& entry : m_activeEffects.Previous()) {
        if (!m_activeEffects.IsActive(entry.uIndex)) {
            CEffect* pEffect = entry.pEffect;
            pEffect->OnLeave(this, fTime - pEffect->GetBeginTime(), fTime);
        }
    }
}

void CDemo::DrawActiveEffects(float fTime)
{
    const std::vector<CActiveEffectLists::Entry>& active = m_activeEffects.Current();
    for (const CActiveEffectLists::Entry& entry : active) {
        entry.pEffect->PrepareFrame(this, fTime - entry.pEffect->GetBeginTime(), fTime);
    }
    for (const CActiveEffectLists::Entry& entry : active) {
        CEffect* pEffect = entry.pEffect;
        OnEffectBegin(pEffect);
        pEffect->DoFrame(this, fTime - pEffect->GetBeginTime(), fTime);
        OnEffectEnd(pEffect);
    }
    for (const CActiveEffectLists::Entry& entry : active) {
        entry.pEffect->FinishFrame(this, fTime - entry.pEffect->GetBeginTime(), fTime);
    }
}
