// SharedOptions.h: CSharedOptions, the process-wide options object shared with plugins.
//
// A switch and an integer-keyed table of texts. The player sets the switch to true and
// leaves the table empty; plugin libraries receive the host's object at initialisation
// and may use the table to pass values among themselves. The layout is shared with
// plugin libraries.
#pragma once

#include <map>
#include <string>

class CSharedOptions {
public:
    // The override when one is set (a plugin points it at the host's object), otherwise a
    // static instance created on first use.
    static CSharedOptions& Instance();
    static void SetInstanceOverride(CSharedOptions* pOptions);

    CSharedOptions() = default;
    CSharedOptions(const CSharedOptions&) = delete;
    CSharedOptions& operator=(const CSharedOptions&) = delete;

    bool IsEnabled() const { return m_bEnabled; }
    void SetEnabled(bool bEnabled) { m_bEnabled = bEnabled; }
    // False when the key has no value; the out text is then untouched.
    bool GetValue(int nKey, std::string* pOut) const;
    void SetValue(int nKey, const std::string& strValue) { m_values[nKey] = strValue; }

private:
    bool m_bEnabled = true;
    std::map<int, std::string> m_values;
};
