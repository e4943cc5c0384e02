// CRarWindow::Copy against the byte-by-byte rule of LZ matches, at the window's edges: a
// source that wraps, a destination that wraps, overlaps before and after the write position.
#include <gtest/gtest.h>

#include <vector>

#include "io/rar/RarWindow.h"

namespace {

constexpr uint32_t Size = CRarWindow::Size;

struct CopyCase {
    uint32_t start;    // write position when the match begins
    uint32_t distance;
    uint32_t length;
};

TEST(RarWindow, CopyRepeatsBytesExactlyAsAByteLoopWould)
{
    const CopyCase cases[] = {
        {100, 1, 50},           // run of one byte
        {100, 3, 44},           // short period
        {100, 60, 40},          // apart, no wrap
        {10, Size - 3, 44},     // source just after the destination, reached by wrapping
        {10, Size - 60, 40},    // source after the destination, apart
        {10, 20, 30},           // source wraps around the end
        {Size - 5, 100, 30},    // destination wraps around the end
        {Size - 5, 2, 30},      // both, overlapping
        {0, Size, 16},          // a full window back: the byte itself
    };
    for (const CopyCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.start << " distance " << c.distance << " length " << c.length);
        CRarWindow window;
        ASSERT_TRUE(window.Allocate());
        std::vector<uint8_t> model(Size, 0);
        // Fill the whole window with a pattern, then move the write position to the start.
        uint32_t ptr = c.start;
        for (uint32_t i = 0; i < Size; ++i)
            model[i] = uint8_t(i * 7 + i / 251);
        for (uint32_t i = 0; i < Size; ++i)
            window.Put(model[i]);
        for (uint32_t i = 0; i < c.start; ++i)
            window.Put(model[i]);
        std::vector<uint8_t> out(c.length + 8, 0xEE);
        window.BeginMember(out.data(), c.length);
        window.Copy(c.distance, c.length);
        window.Flush();

        std::vector<uint8_t> expected;
        for (uint32_t i = 0; i < c.length; ++i) {
            model[ptr] = model[(ptr - c.distance) & CRarWindow::Mask];
            expected.push_back(model[ptr]);
            ptr = (ptr + 1) & CRarWindow::Mask;
        }
        EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + c.length), expected);
        EXPECT_EQ(out[c.length], 0xEE); // nothing past the member's size
    }
}

} // namespace
