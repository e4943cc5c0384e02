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

void CActiveEffectLists::SortByLayer()
{
    if (m_current.size() < 2) {
        return;
    }
    int32_t nLowest = m_current.front().nLayer;
    int32_t nHighest = nLowest;
    for (const Entry& entry : m_current) {
        nLowest = std::min(nLowest, entry.nLayer);
        nHighest = std::max(nHighest, entry.nLayer);
    }
    const int64_t nSpan = static_cast<int64_t>(nHighest) - nLowest + 1;
    if (nSpan > static_cast<int64_t>(4 * m_current.size() + 64)) {
        // Layers far apart: the list position makes every key unique, so an unstable sort
        // that breaks ties by it gives the stable order.
        std::sort(m_current.begin(), m_current.end(), [](const Entry& a, const Entry& b) {
            return a.nLayer != b.nLayer ? a.nLayer < b.nLayer : a.uIndex < b.uIndex;
        });
        return;
    }
    // Few layers (the usual case): a counting sort, stable by construction.
    m_layerCounts.assign(static_cast<size_t>(nSpan) + 1, 0);
    for (const Entry& entry : m_current) {
        ++m_layerCounts[static_cast<size_t>(entry.nLayer - nLowest) + 1];
    }
    for (size_t i = 1; i < m_layerCounts.size(); ++i) {
        m_layerCounts[i] += m_layerCounts[i - 1];
    }
    m_sorted.resize(m_current.size());
    for (const Entry& entry : m_current) {
        m_sorted[m_layerCounts[static_cast<size_t>(entry.nLayer - nLowest)]++] = entry;
    }
    m_current.swap(m_sorted);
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
