// DemoFrame.cpp: CDemo::RenderFrame, one frame of the demo at a given demo time.
//
// Order of a frame: viewport, OnFrameBegin, active list (begin <= t < end, layer not
// hidden) sorted by layer, the commands that fell due, enter, leave, prepare, draw (between
// OnEffectBegin and OnEffectEnd), finish, OnFrameEnd, swap. Commands run before enter, so
// a command at an effect's first instant is executed before the effect's OnEnter.
//
// The bookkeeping reads no plugin object it does not have to: which effects are active, in
// drawing order, comes from the timing index (CEffectTimeline), and an effect whose command
// window falls in a stretch known to hold none of its commands is not asked for its
// command list.
#include "demo/Demo.h"

#include <algorithm>

#include "demo/FrameCommands.h"
#include "log/Logger.h"
#include "platform/win32/Wgl.h"
#include "script/Effect.h"

bool CDemo::RenderFrame(float fTime, bool bSwapBuffers)
{
    const float fLastTime = m_fLastFrameTime;
    const uint32_t uFrame = m_uFrameCount;

    ApplyViewport();
    OnFrameBegin(fTime, uFrame);
    CollectActiveEffects(fTime);
    if (m_bSeekFrame) {
        m_bSeekFrame = false;
        RunCommandsBefore(fTime);
    } else {
        RunCommands(fTime, fLastTime);
    }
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
    m_timeline.NoticeChanges(m_vecEffects);
    if (m_timeline.IsStaleFor(m_vecEffects.size())) {
        m_timeline.Rebuild(m_vecEffects);
    }
    m_activeEffects.BeginFrame(m_vecEffects.size());
    // Hidden layers only change while loading, so they are tested here, once per layer.
    m_timeline.ForEachActive(
        fTime, [this](int32_t nLayer) { return !IsLayerHidden(nLayer); },
        [this](uint32_t uPosition, int32_t) { m_activeEffects.Add(m_vecEffects[uPosition], uPosition); });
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
    if (fTime == fLastTime) {
        return;  // both windows, [L, t) and [t, L), are empty
    }
    const float fLow = fTime < fLastTime ? fTime : fLastTime;
    const float fHigh = fTime < fLastTime ? fLastTime : fTime;
    const std::vector<CActiveEffectLists::Entry>& active = m_activeEffects.Current();
    for (size_t i = 0; i < active.size(); ++i) {
        const uint32_t uPosition = active[i].uIndex;
        CEffect* pEffect = active[i].pEffect;
        if (!m_timeline.IsStale() && m_timeline.HasNoCommandIn(uPosition, *pEffect, fLow, fHigh)) {
            continue;
        }
        RunCommandsOf(pEffect, fTime, fLastTime);
        // A command that moved or reordered effects made positions and begins unsure.
        if (!m_timeline.IsStale()) {
            m_timeline.LearnCommandGap(uPosition, *pEffect, fTime);
        }
    }
}

void CDemo::RunCommandsOf(CEffect* pEffect, float fTime, float fLastTime)
{
    const int nCount = pEffect->GetCommandCount();
    if (nCount == 0) {
        return;
    }
    // Times only: a command's text is copied just when it runs. The list is fetched on
    // every look, since a command may add commands to its own effect.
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

void CDemo::RunCommandsBefore(float fTime)
{
    for (const CActiveEffectLists::Entry& entry : m_activeEffects.Current()) {
        CEffect* pEffect = entry.pEffect;
        const float fBegin = pEffect->GetBeginTime();
        const int nCount = FirstCommandFrom(
            pEffect->GetCommandCount(), [pEffect, fBegin](int k) { return fBegin + pEffect->GetCommands()[k].fTime; },
            fTime);
        for (int k = 0; k < nCount; ++k) {
            ExecuteCommand(pEffect, k);
        }
    }
}

void CDemo::NotifyEnterAndLeave(float fTime)
{
    for (const CActiveEffectLists::Entry& entry : m_activeEffects.Current()) {
        if (entry.bEntered) {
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
