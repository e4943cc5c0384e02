// SharedOptions.cpp: the process-wide options object and its override.
#include "plugin/SharedOptions.h"

namespace {
// Null means no override is set. The object pointed at is not owned: nothing here deletes it.
CSharedOptions* g_pOptionsOverride = nullptr;
}

CSharedOptions& CSharedOptions::Instance()
{
    // Tested on each call, so a changed override takes effect at the next call, but a reference
    // obtained earlier still names the old object.
    if (g_pOptionsOverride) {
        return *g_pOptionsOverride;
    }
    static CSharedOptions options;
    return options;
}

void CSharedOptions::SetInstanceOverride(CSharedOptions* pOptions)
{
    g_pOptionsOverride = pOptions;
}

bool CSharedOptions::GetValue(int nKey, std::string* pOut) const
{
    const auto found = m_values.find(nKey);
    if (found == m_values.end()) {
        return false;
    }
    *pOut = found->second;
    return true;
}
