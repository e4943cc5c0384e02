// EffectChanges.cpp: the library's own count of effect changes and its override.
#include "script/EffectChanges.h"

namespace {

// Constant-initialised, so that effects made while statics are built count into it.
CEffectChanges g_ownChanges;
CEffectChanges* g_pOverride = nullptr;

}  // namespace

CEffectChanges& CEffectChanges::Instance()
{
    return g_pOverride != nullptr ? *g_pOverride : g_ownChanges;
}

void CEffectChanges::SetInstanceOverride(CEffectChanges* pChanges)
{
    g_pOverride = pChanges;
}
