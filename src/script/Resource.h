// Resource.h: CResource, the base class of every resource (textures and other shared data).
//
// A resource is made by a plugin library from the script's "#Resource" entry, loads its
// file when the demo loads its data, and is read by effects through the demo's resource
// list. The data-member order and the virtual-table order are a binary contract with
// plugin libraries.
#pragma once

#include <cstdint>
#include <string>

#include "script/PluginObject.h"

struct TextureLoadSettings;

class CResource : public CPluginObject {
public:
    CResource() = default;

    // Positions 1 to 3 (CPluginObject): destructor (the host deletes resources through
    // it), GetClassType, GetClassName.
    ~CResource() override = default;
    std::string GetClassType() const final { return "Resource"; }

    // Position 4: true when the script entry must give "#AdditionalPath"; asked right
    // after the object is made, before anything is set on it.
    virtual bool NeedsAdditionalPath() const { return false; }
    // Position 5: loads the file (strDataArchive empty: plain files). Settings may be null
    // (the defaults). The render context is current.
    virtual bool Load(const std::string& strDataArchive, const TextureLoadSettings* pSettings) = 0;
    // Position 6: releases what Load took; the host always passes false.
    virtual bool Free(bool bFlag) = 0;

    std::string GetName() const { return m_strName; }
    void SetName(const std::string& strName) { m_strName = strName; }
    const std::string& GetAdditionalPath() const { return m_strAdditionalPath; }
    void SetAdditionalPath(const std::string& strPath) { m_strAdditionalPath = strPath; }
    // The file also names the resource in the host's messages.
    const std::string& GetFile() const { return m_strFile; }
    void SetFile(const std::string& strFile) { m_strFile = strFile; }

protected:
    // The plugin class's own; the host never reads or writes them.
    int32_t m_anPluginData[4] = {0, 0, 0, 0};
    std::string m_strName;
    std::string m_strAdditionalPath;
    std::string m_strFile;
};
