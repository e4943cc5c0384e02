// libFuzzer target: CDemo::LoadScript on a script held in memory.
//
// The demo's test plugin and the shipped plugins are loaded once, so the script's classes
// are made, named and parsed for real (variables included). Every input must load or fail
// without a crash, a hang or a leak, and a failed load leaves no resource or effect.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "demo/Demo.h"
#include "io/InputMemory.h"
#include "plugin/PluginManager.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Message boxes write to standard error and never wait.
    setenv("ORBELUNE_UNATTENDED", "1", 1);
    std::stringstream libraries(ORB_FUZZ_PLUGINS);
    std::string strLibrary;
    while (std::getline(libraries, strLibrary, '|')) {
        if (!CPluginManager::Instance().LoadDll(strLibrary)) {
            std::abort();
        }
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    if (nSize > (1u << 20)) {
        return 0;
    }
    CInputMemory script;
    script.Open(pData, static_cast<int>(nSize));
    CDemo demo;
    if (!demo.LoadScriptFrom(script, "fuzz.txt") && (!demo.GetEffects().empty() || !demo.GetResources().empty())) {
        std::abort();
    }
    return 0;
}
