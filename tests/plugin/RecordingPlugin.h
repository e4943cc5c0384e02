// RecordingPlugin.h: the call record of the test plugin libraries.
//
// The test plugins (tests/plugin/plugins) write one line per call they receive into the
// host's shared options object, which they reach once InitQRNDll has adopted the host's
// services; a host test takes the lines back in order. Line formats:
//   "<library>.InitQRNDll" "<library>.CloseQRNDll" "<library>.NotifyCreateRC"
//   "<library>.NewPlugin(<type>,<class>)" "<library>.DeletePlugin(<class>)"
//   "<effect>.LoadData(<resource name>,...)" "<effect>.Free()"
//   "<effect>.ExecuteCommand(<text>)"        (a text starting with "fail" returns false)
//   "<effect>.<OnEnter|OnLeave|PrepareFrame|DoFrame|FinishFrame>(<effect time>,<demo time>)"
//   "<resource>.NeedsAdditionalPath" "<resource>.Load(<archive>,<bpp or null>)"
//   "<resource>.Free(<0|1>)" "<resource or effect>.~"
// Times are written with "%g". An effect whose "failLoad" flag is true fails LoadData; a
// resource whose file starts with "fail" fails Load. A frame call with a demo other than
// the effect's own records "(wrong demo)" instead of its times.
#pragma once

#include <string>
#include <vector>

#include "plugin/SharedOptions.h"

inline constexpr int kRecordKey = 7001;

inline void AppendRecord(const std::string& strLine)
{
    CSharedOptions& options = CSharedOptions::Instance();
    std::string strRecord;
    options.GetValue(kRecordKey, &strRecord);
    options.SetValue(kRecordKey, strRecord + strLine + "\n");
}

// The lines recorded since the last call, oldest first.
inline std::vector<std::string> TakeRecord()
{
    CSharedOptions& options = CSharedOptions::Instance();
    std::string strRecord;
    options.GetValue(kRecordKey, &strRecord);
    options.SetValue(kRecordKey, "");
    std::vector<std::string> lines;
    size_t nStart = 0;
    for (size_t nEnd; (nEnd = strRecord.find('\n', nStart)) != std::string::npos; nStart = nEnd + 1) {
        lines.push_back(strRecord.substr(nStart, nEnd - nStart));
    }
    return lines;
}
