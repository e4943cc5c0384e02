// The processors the process may run on, as the scheduler's affinity tells them.
#include <gtest/gtest.h>

#include <sched.h>

#include <bit>

#include "platform/win32/Processors.h"

namespace {

// The calling thread's affinity, restored when the test is done with it.
class AffinityTest : public ::testing::Test {
protected:
    // A pid of 0 means the calling thread.
    void SetUp() override { ASSERT_EQ(sched_getaffinity(0, sizeof(m_saved), &m_saved), 0); }
    void TearDown() override { sched_setaffinity(0, sizeof(m_saved), &m_saved); }

    cpu_set_t m_saved;
};

TEST_F(AffinityTest, TheProcessMaskIsTheAffinityWithinTheSystemMask)
{
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &process, &system));
    // A DWORD_PTR has 64 bits here, so the expected count stops at 64 on larger machines.
    EXPECT_EQ(std::popcount(process), std::min(CPU_COUNT(&m_saved), 64));
    // No processor may be in the process mask without being in the system mask.
    EXPECT_EQ(process & ~system, 0u);
    for (int i = 0; i < 64; ++i) {
        EXPECT_EQ((process >> i) & 1u, CPU_ISSET(i, &m_saved) ? 1u : 0u) << "processor " << i;
    }
}

TEST_F(AffinityTest, OneAllowedProcessorIsTheOneBit)
{
    // Looks for the lowest processor the thread may already use, since processor 0 need not be
    // among them and asking for a forbidden one can fail.
    int nFirst = 0;
    while (nFirst < 64 && !CPU_ISSET(nFirst, &m_saved)) {
        ++nFirst;
    }
    ASSERT_LT(nFirst, 64);
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(nFirst, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &process, &system));
    // Bit i stands for processor i: if the first allowed one is 3, the mask is 8.
    EXPECT_EQ(process, DWORD_PTR{1} << nFirst);
    EXPECT_NE(system & process, 0u);
}

TEST(Processors, OnlyTheCurrentProcessAndTwoMasksAreTaken)
{
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    // A null handle is not taken to mean the current process, and neither mask pointer is
    // optional.
    EXPECT_FALSE(GetProcessAffinityMask(nullptr, &process, &system));
    EXPECT_FALSE(GetProcessAffinityMask(GetCurrentProcess(), nullptr, &system));
    EXPECT_FALSE(GetProcessAffinityMask(GetCurrentProcess(), &process, nullptr));
}

} // namespace
