// PluginClassTable.cpp: the class enumeration exports answered from a plugin's class table.
#include "plugin/PluginClassTable.h"

#include <cstring>
#include <string>

#include "plugin/PluginInterface.h"

namespace {

// Works out types and classes by scanning one flat table on each call, with nothing cached. Type
// and class indices start at zero and follow table order, and lookups that find nothing give 0 or
// null. Strings match by content, and a null matches nothing, not even another null.
bool Same(const char* szA, const char* szB)
{
    return szA && szB && std::strcmp(szA, szB) == 0;
}

} // namespace

bool CPluginClassTable::IsFirstOfItsType(size_t nEntry) const
{
    for (size_t i = 0; i < nEntry; ++i) {
        if (Same(m_pEntries[i].szType, m_pEntries[nEntry].szType)) {
            return false;
        }
    }
    return true;
}

const PluginClassEntry* CPluginClassTable::FindTypeEntry(int nIndex) const
{
    int nSeen = 0;
    for (size_t i = 0; i < m_nCount; ++i) {
        // The count moves only on entries that introduce a type: with types A, A, B, index 1 skips
        // the second A and returns the third entry. A negative index matches none.
        if (IsFirstOfItsType(i) && nSeen++ == nIndex) {
            return &m_pEntries[i];
        }
    }
    return nullptr;
}

int CPluginClassTable::GetTypeCount() const
{
    int nTypes = 0;
    for (size_t i = 0; i < m_nCount; ++i) {
        nTypes += IsFirstOfItsType(i) ? 1 : 0;
    }
    return nTypes;
}

int CPluginClassTable::GetType(int nIndex, char* szBuffer) const
{
    const PluginClassEntry* pEntry = FindTypeEntry(nIndex);
    // 0 can't be mistaken for an empty text, whose size is 1 with its NUL.
    return pEntry ? CopyPluginText(pEntry->szType, szBuffer) : 0;
}

int CPluginClassTable::GetClassCount(const char* szType) const
{
    int nClasses = 0;
    for (size_t i = 0; i < m_nCount; ++i) {
        nClasses += Same(m_pEntries[i].szType, szType) ? 1 : 0;
    }
    return nClasses;
}

int CPluginClassTable::GetClassName(const char* szType, int nIndex, char* szBuffer) const
{
    int nSeen = 0;
    for (size_t i = 0; i < m_nCount; ++i) {
        if (Same(m_pEntries[i].szType, szType) && nSeen++ == nIndex) {
            return CopyPluginText(m_pEntries[i].szClass, szBuffer);
        }
    }
    return 0;
}

CPluginObject* CPluginClassTable::New(const char* szType, const char* szClass) const
{
    for (size_t i = 0; i < m_nCount; ++i) {
        // When a type and class pair is listed twice, the earlier entry's factory is used.
        if (Same(m_pEntries[i].szType, szType) && Same(m_pEntries[i].szClass, szClass)) {
            return m_pEntries[i].pCreate();
        }
    }
    return nullptr;
}
