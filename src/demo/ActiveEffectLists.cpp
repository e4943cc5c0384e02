// ActiveEffectLists.cpp: CActiveEffectLists.
#include "demo/ActiveEffectLists.h"

#include <algorithm>

void CActiveEffectLists::BeginFrame(size_t nEffects)
{
    m_current.clear();
    if (m_flags.size() < nEffects) {
        m_flags.resize(nEffects, 0);
    }
}

void CActiveEffectLists::Add(CEffect* pEffect, int32_t nLayer, uint32_t uIndex)
{
    m_current.push_back(Entry{pEffect, nLayer, uIndex});
    m_flags[uIndex] |= kCurrent;
}

void CActiveEffectLists::EndFrame()
{
    for (const Entry& entry : m_previous) {
        m_flags[entry.uIndex] &= static_cast<uint8_t>(~kPrevious);
    }
    for (const Entry& entry : m_current) {
        m_flags[entry.uIndex] = kPrevious;
    }
    m_previous.swap(m_current);
    m_current.clear();
}

void CActiveEffectLists::ClearPrevious()
{
    for (const Entry& entry : m_previous) {
        m_flags[entry.uIndex] &= static_cast<uint8_t>(~kPrevious);
    }
    m_previous.clear();
}

void CActiveEffectLists::Reindex(const std::vector<CEffect*>& effects)
{
    std::vector<Entry> previous;
    previous.swap(m_previous);
    m_flags.assign(effects.size(), 0);
    for (Entry entry : previous) {
        const auto found = std::find(effects.begin(), effects.end(), entry.pEffect);
        if (found != effects.end()) {
            entry.uIndex = static_cast<uint32_t>(found - effects.begin());
            m_flags[entry.uIndex] = kPrevious;
            m_previous.push_back(entry);
        }
    }
}
