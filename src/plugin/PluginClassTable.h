// PluginClassTable.h: CPluginClassTable, the class list behind a plugin library's exports.
//
// A plugin names its classes once, in a table of (type, class name, factory), and answers
// the enumeration and creation exports from it:
//
//   const PluginClassEntry kClasses[] = {{"Effect", "Fade", &CreatePluginObject<CFade>}};
//   const CPluginClassTable kTable(kClasses);
//   int GetPluginClassTypeCount() { return kTable.GetTypeCount(); }
//   CPluginObject* NewPlugin(const char* t, const char* c) { return kTable.New(t, c); }
//
// Types are listed in the order they first appear in the table.
#pragma once

#include <cstddef>
#include <new>

class CPluginObject;

struct PluginClassEntry {
    const char* szType;
    const char* szClass;
    CPluginObject* (*pCreate)();
};

// Null when memory runs out: the host then reports the class as not instanced.
template <class T>
CPluginObject* CreatePluginObject()
{
    return new (std::nothrow) T;
}

class CPluginClassTable {
public:
    template <size_t N>
    explicit CPluginClassTable(const PluginClassEntry (&entries)[N]) : m_pEntries(entries), m_nCount(N)
    {
    }

    int GetTypeCount() const;
    // The two-call text protocol of the exports (size with a null buffer, then the text);
    // 0 for an index or type that does not exist.
    int GetType(int nIndex, char* szBuffer) const;
    int GetClassCount(const char* szType) const;
    int GetClassName(const char* szType, int nIndex, char* szBuffer) const;
    // A new object of the class listed under that type, or null.
    CPluginObject* New(const char* szType, const char* szClass) const;

private:
    // The entry that introduces the nIndex-th distinct type, or null.
    const PluginClassEntry* FindTypeEntry(int nIndex) const;
    bool IsFirstOfItsType(size_t nEntry) const;

    const PluginClassEntry* m_pEntries;
    size_t m_nCount;
};
