// EffectTimingChanges.cpp: the library's own count of effect timing changes and its override.
#include "script/EffectTimingChanges.h"

namespace {

// Constant-initialised, so that effects made while statics are built count into it.
CEffectTimingChanges g_ownChanges;
CEffectTimingChanges* g_pOverride = nullptr;

}  // namespace

CEffectTimingChanges& CEffectTimingChanges::Instance()
{
    return g_pOverride != nullptr ? *g_pOverride : g_ownChanges;
}

void CEffectTimingChanges::SetInstanceOverride(CEffectTimingChanges* pChanges)
{
    g_pOverride = pChanges;
}
