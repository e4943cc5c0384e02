// PluginInterface.h: what a plugin library exports and what it receives from the host.
//
// A plugin library is a "*.dll" in the working directory (an ELF shared object on Linux)
// that links the framework statically and exports exactly the ten functions below by
// these names; a library lacking one is unloaded and ignored. The host calls them from
// the main thread in this order: load, InitQRNDll, the type and class enumeration,
// NotifyCreateRC, any number of NewPlugin and DeletePlugin, CloseQRNDll, unload.
// RefreshStaticData must be exported but is never called by the player.
//
// The library has its own copy of every process-wide accessor; InitQRNDll points them at
// the host's objects (AdoptHostServices) so that the library logs to the host's log and
// draws with the host's render context. The field order of PluginInitData and the
// signatures below are a binary contract.
//
// Building a plugin: orb_plugin() compiles with hidden visibility; each of the ten
// definitions inherits default visibility from the declarations here, so including this
// header is all it takes (ORB_PLUGIN_EXPORT may be written on the definitions as well).
#pragma once

#include <string>

#include "gl/WindowGL.h"

class CLogger;
class CPluginManager;
class CPluginObject;
class CSharedOptions;
class CSoundSystem;
class CUtilGL;

// Valid only during the InitQRNDll call: keep the pointers, not the record.
struct PluginInitData {
    CLogger* pLogger = nullptr;
    CSharedOptions* pSharedOptions = nullptr;
    CPluginManager* pPluginManager = nullptr;
    CUtilGL* pUtilGL = nullptr;
    CWindowGL::ClassData* pWindowClassData = nullptr;
    CSoundSystem* pSoundSystem = nullptr;
    std::string strArchivePassword;   // empty: none
    bool bPlayer = true;              // true when the host is the demo player
};

#if defined(_WIN32)
#define ORB_PLUGIN_EXPORT extern "C" __declspec(dllexport)
#else
#define ORB_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// The ten exports. Results documented as ignored are not read by the host.
// The text functions follow one protocol: with a null buffer they return the size needed,
// NUL included; then they fill a buffer of that size with the text and its NUL.
ORB_PLUGIN_EXPORT bool InitQRNDll(PluginInitData* pData);       // result ignored
ORB_PLUGIN_EXPORT bool CloseQRNDll();                           // result ignored
ORB_PLUGIN_EXPORT void RefreshStaticData();
ORB_PLUGIN_EXPORT int GetPluginClassTypeCount();
ORB_PLUGIN_EXPORT int GetPluginClassType(int nIndex, char* szBuffer);
ORB_PLUGIN_EXPORT int GetPluginClassCount(const char* szType);
ORB_PLUGIN_EXPORT int GetPluginClassName(const char* szType, int nIndex, char* szBuffer);
// Type "Effect" gives a CEffect, type "Resource" a CResource; null when the library cannot.
ORB_PLUGIN_EXPORT CPluginObject* NewPlugin(const char* szType, const char* szClass);
// Destroys an object this library made.
ORB_PLUGIN_EXPORT bool DeletePlugin(CPluginObject* pObject);     // result ignored
// The render context and the window exist; data loading follows.
ORB_PLUGIN_EXPORT bool NotifyCreateRC();                        // result ignored

using InitQRNDllProc = bool (*)(PluginInitData*);
using CloseQRNDllProc = bool (*)();
using RefreshStaticDataProc = void (*)();
using GetPluginClassTypeCountProc = int (*)();
using GetPluginClassTypeProc = int (*)(int, char*);
using GetPluginClassCountProc = int (*)(const char*);
using GetPluginClassNameProc = int (*)(const char*, int, char*);
using NewPluginProc = CPluginObject* (*)(const char*, const char*);
using DeletePluginProc = bool (*)(CPluginObject*);
using NotifyCreateRCProc = bool (*)();

// The export names, in the order of PluginDllInfo's entry points.
inline constexpr const char* kPluginExportNames[10] = {
    "InitQRNDll", "CloseQRNDll", "RefreshStaticData", "GetPluginClassTypeCount",
    "GetPluginClassType", "GetPluginClassCount", "GetPluginClassName", "NewPlugin",
    "DeletePlugin", "NotifyCreateRC"};

// For a plugin's InitQRNDll: points this library's process-wide accessors (log, shared
// options, plugin manager, OpenGL data, window class data, sound system, the count of
// effect timing changes) at the host's.
void AdoptHostServices(const PluginInitData* pData);

// The text protocol of GetPluginClassType and GetPluginClassName.
int CopyPluginText(const std::string& strText, char* szBuffer);
