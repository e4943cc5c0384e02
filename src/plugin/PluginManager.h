// PluginManager.h: CPluginManager, the registry of plugin libraries and their classes.
//
// The host knows no effect or resource class of its own. At start-up the manager loads
// every "*.dll" of a folder that exports the ten entry points of PluginInterface.h,
// initialises it with the host's shared services and records which library offers which
// class; later it creates and destroys objects by class name for the script loader and
// the demo, and forwards the one event libraries need: the render context exists.
// Libraries are unloaded at process exit, after every object they made is gone.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "plugin/PluginInterface.h"
#include "platform/win32/Win32Types.h"
#include "script/EffectTimingChanges.h"

class CPluginObject;

// One loaded library: its handle, then its entry points in export order.
struct PluginDllInfo {
    HMODULE hModule = nullptr;
    InitQRNDllProc pInitQRNDll = nullptr;
    CloseQRNDllProc pCloseQRNDll = nullptr;
    RefreshStaticDataProc pRefreshStaticData = nullptr;
    GetPluginClassTypeCountProc pGetPluginClassTypeCount = nullptr;
    GetPluginClassTypeProc pGetPluginClassType = nullptr;
    GetPluginClassCountProc pGetPluginClassCount = nullptr;
    GetPluginClassNameProc pGetPluginClassName = nullptr;
    NewPluginProc pNewPlugin = nullptr;
    DeletePluginProc pDeletePlugin = nullptr;
    NotifyCreateRCProc pNotifyCreateRC = nullptr;
};

class CPluginManager {
public:
    // The override when one is set (a plugin points it at the host's manager), otherwise a
    // static instance created on first use. The host never sets the override.
    static CPluginManager& Instance();
    static void SetInstanceOverride(CPluginManager* pManager);

    // Makes sure the services handed to libraries exist first, so that at process exit they
    // are destroyed after the manager has closed and unloaded every library.
    CPluginManager();
    // Shuts down (closes and unloads every library) unless an override is set.
    ~CPluginManager();
    CPluginManager(const CPluginManager&) = delete;
    CPluginManager& operator=(const CPluginManager&) = delete;

    // Loads every "*.dll" of the folder (empty: the working directory). Always true: with
    // no usable library the script fails later on its first class.
    bool LoadPlugins(const std::string& strFolder);
    // True when the library loaded with all ten entry points and was registered. A
    // library that fails to load or lacks an entry point is skipped without a log line.
    bool LoadDll(const std::string& strFileName);
    // Whether a library file would load with all ten entry points, tried on a copy so that
    // a library of that name already loaded stays as it is; the reason when it would not.
    static bool CanLoadDll(const std::string& strFileName, std::string* pReason);
    // Closes and unloads a registered library and loads it again from its file (every
    // object it made must be gone); a render context that exists is told to it again.
    bool ReloadDll(const std::string& strFileName, bool bNotifyCreateRC);
    void NotifyCreateRC();
    // A new object of the class from the library that offers it, or null after an error
    // box. An object whose type is not the type asked for is handed back to its library.
    CPluginObject* NewPlugin(const std::string& strType, const std::string& strClass);
    // False for null. An object of an unregistered class is left alone with a warning.
    bool DeletePlugin(CPluginObject* pObject);
    bool Shutdown();

    // What was registered, for tests and tools.
    const std::map<std::string, PluginDllInfo>& GetLibraries() const { return m_libraries; }
    const std::map<std::string, const PluginDllInfo*>& GetClasses() const { return m_classes; }
    const std::map<std::string, std::vector<std::string>>& GetTypes() const { return m_types; }
    // The libraries LoadDll skipped, file name -> the reason, for messages that explain a
    // class no library offers.
    const std::map<std::string, std::string>& GetSkipped() const { return m_skipped; }
    // The host's count of effect timing changes, which a library counts its own moves into
    // (AdoptHostServices reads it from the host's manager).
    CEffectTimingChanges* GetEffectTimingChanges() const { return m_pEffectTimingChanges; }

private:
    static CPluginManager* s_pOverride;  // PluginManagerOverride.cpp

    void RegisterClasses(const PluginDllInfo& info);
    void UnregisterClasses(const PluginDllInfo& info);
    // Logs why a library was skipped and keeps the reason for later messages.
    void NoteSkippedLibrary(const std::string& strFileName, const std::string& strReason);

    std::map<std::string, PluginDllInfo> m_libraries;
    // The first library to offer a class keeps it.
    std::map<std::string, const PluginDllInfo*> m_classes;
    std::map<std::string, std::vector<std::string>> m_types;
    std::map<std::string, std::string> m_skipped;
    CEffectTimingChanges* m_pEffectTimingChanges = &CEffectTimingChanges::Instance();
};
