// Processors.cpp: the affinity masks from the scheduler's affinity and the processor count.
#include "platform/win32/Processors.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>

namespace {

constexpr long kMaskBits = 8 * sizeof(DWORD_PTR);

// A mask of the lowest nCount bits: 3 gives 7. A failed sysconf returns -1, which clamps to 0 and
// gives an empty mask.
DWORD_PTR FirstBits(long nCount)
{
    const long nBits = std::clamp(nCount, 0L, kMaskBits);
    // Shifting by the full width is undefined, so the full mask is a case of its own.
    return nBits == kMaskBits ? ~DWORD_PTR{0} : (DWORD_PTR{1} << nBits) - 1;
}

} // namespace

HANDLE GetCurrentProcess()
{
    return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1));
}

BOOL GetProcessAffinityMask(HANDLE hProcess, PDWORD_PTR lpProcessAffinityMask, PDWORD_PTR lpSystemAffinityMask)
{
    if (hProcess != GetCurrentProcess() || lpProcessAffinityMask == nullptr || lpSystemAffinityMask == nullptr) {
        return FALSE;
    }
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0) {
        return FALSE;
    }
    // Processors beyond the mask's width are left out. The result is also ORed into the system
    // mask, which therefore contains every bit of the process mask.
    DWORD_PTR process = 0;
    for (long i = 0; i < kMaskBits; ++i) {
        if (CPU_ISSET(i, &allowed)) {
            process |= DWORD_PTR{1} << i;
        }
    }
    *lpProcessAffinityMask = process;
    *lpSystemAffinityMask = FirstBits(sysconf(_SC_NPROCESSORS_CONF)) | process;
    return TRUE;
}
