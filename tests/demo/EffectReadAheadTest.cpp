// Effect entries read ahead on a thread must be exactly what the one-pass reader gives at the
// same keys: asked in the loader's order or in any increasing order, from any start of the
// thread, ahead of the caller or caught up with, whatever the script holds between the
// entries.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <strings.h>

#include "PlainTextSupport.h"
#include "demo/EffectReadAhead.h"
#include "demo/PlainEffectReader.h"

namespace {

// What a script is made of: plain entries, entries the one-pass reader declines, and the text
// between them.
constexpr const char* kPieces[] = {
    "#Effect #Name = \"intro\" #Class = \"Fade\"\n{\n  #Begin = 0 #End = 12.5\n  #Layer = 2\n"
    "  #Command <fade in> #Time = 0.5\n  #Command <fade out> #Time = 11\n}\n",
    "#effect #name=\"b\" #class=\"Fade\" {\n #Begin = 1 #End = 2 #Layer = 3\n}\n",
    "#Effect #Name = \"vars\" #Class = \"Fade\"\n{\n  #Begin = 0 #End = 1 #Layer = 1\n  #Var = x\n}\n",
    "#Effect #Name = \"split\"\n#Class = \"Fade\"\n{ #Begin = 0 #End = 1 #Layer = 0 }\n",
    "#Effect #Name = \"pair\" #Class = \"Fade\" { #Begin = 0 #End = 1 #Layer = 0 } #Effect\n",
    "// a note about the next part\n",
    "## a note\n",
    "#\n",
    "{ stray } braces }\n",
    "  #Command <outside any entry> #Time = 3\n",
};

// An entry with more commands than a batch of the thread holds.
std::string LongEntry()
{
    std::string strEntry = "#Effect #Name = \"long\" #Class = \"Fade\"\n{\n #Begin = 0 #End = 99 #Layer = 5\n";
    for (int i = 0; i < 700; ++i) {
        strEntry += " #Command <step " + std::to_string(i) + "> #Time = " + std::to_string(i % 97) + ".25\n";
    }
    return strEntry + "}\n";
}

std::string RandomScript(std::mt19937& rng, size_t nPieces)
{
    std::string strScript;
    for (size_t i = 0; i < nPieces; ++i) {
        strScript += rng() % 200 == 0 ? LongEntry() : kPieces[rng() % std::size(kPieces)];
    }
    return strScript;
}

std::vector<int> KeysOf(std::string_view text)
{
    std::vector<int> keys;
    for (size_t at = text.find('#'); at != std::string_view::npos; at = text.find('#', at + 1)) {
        keys.push_back(static_cast<int>(at));
    }
    return keys;
}

// The answer at one key, from both: the same entry, to the bit, with views of the same text.
void ExpectSameAt(CEffectReadAhead& ahead, const CPlainEffectReader& reader, int nKey)
{
    SCOPED_TRACE("key " + std::to_string(nKey));
    PlainEffectEntry expected;
    std::vector<PlainCommand> commands;
    const bool bPlain = reader.ReadAt(nKey, &expected, &commands);
    const PlainEffectEntry* pEntry = ahead.ReadAt(nKey);
    ASSERT_EQ(pEntry != nullptr, bPlain);
    if (!bPlain) {
        return;
    }
    EXPECT_EQ(pEntry->nEndOffset, expected.nEndOffset);
    EXPECT_EQ(pEntry->name.data(), expected.name.data());
    EXPECT_EQ(pEntry->name.size(), expected.name.size());
    EXPECT_EQ(pEntry->className.data(), expected.className.data());
    EXPECT_EQ(pEntry->className.size(), expected.className.size());
    EXPECT_EQ(Bits(pEntry->fBeginTime), Bits(expected.fBeginTime));
    EXPECT_EQ(Bits(pEntry->fEndTime), Bits(expected.fEndTime));
    EXPECT_EQ(pEntry->nLayer, expected.nLayer);
    ASSERT_EQ(pEntry->commands.size(), expected.commands.size());
    for (size_t i = 0; i < expected.commands.size(); ++i) {
        EXPECT_EQ(Bits(pEntry->commands[i].fTime), Bits(expected.commands[i].fTime));
        EXPECT_EQ(pEntry->commands[i].text.data(), expected.commands[i].text.data());
        EXPECT_EQ(pEntry->commands[i].text.size(), expected.commands[i].text.size());
    }
}

constexpr uint32_t kSeed = 0xa4eadu;

// Random scripts, each with a thread begun at its start or anywhere in it; the check asks
// for the keys. Every other time it waits first, so that the thread has read ahead all it
// may: the others race it, catch up with it and send it on.
template <class Check>
void ForRandomScripts(uint32_t uSeed, Check check)
{
    std::mt19937 rng(uSeed);
    for (int nRound = 0; nRound < 60 && !testing::Test::HasFailure(); ++nRound) {
        SCOPED_TRACE("round " + std::to_string(nRound));
        const CPaddedText script(RandomScript(rng, 50 + rng() % 2000));
        const std::string_view text = script.View();
        const CPlainEffectReader reader(text);
        CEffectReadAhead ahead;
        ASSERT_TRUE(ahead.Start());
        ahead.Begin(text, nRound % 3 == 0 ? 0 : static_cast<int>(rng() % text.size()));
        if (nRound % 2 == 1) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        check(text, reader, ahead, rng);
    }
}

TEST(EffectReadAhead, AgreesWithTheReaderInTheLoadersOrder)
{
    ForRandomScripts(kSeed, [](std::string_view text, const CPlainEffectReader& reader, CEffectReadAhead& ahead,
                               std::mt19937&) {
        // As the loader goes: the entry at the cursor, or else the next "#Effect" the searches
        // find, and past it.
        for (size_t nCursor = 0; nCursor < text.size() && !testing::Test::HasFailure();) {
            const int nKey = reader.KeyFrom(static_cast<int>(nCursor));
            if (nKey < 0) {
                break;
            }
            ExpectSameAt(ahead, reader, nKey);
            PlainEffectEntry entry;
            std::vector<PlainCommand> commands;
            if (reader.ReadAt(nKey, &entry, &commands)) {
                nCursor = static_cast<size_t>(entry.nEndOffset);
                continue;
            }
            size_t nSearched = nCursor;
            while (nSearched < text.size() && strncasecmp(text.data() + nSearched, "#effect", 7) != 0) {
                ++nSearched;
            }
            if (nSearched >= text.size()) {
                break;
            }
            ExpectSameAt(ahead, reader, static_cast<int>(nSearched));
            nCursor = reader.ReadAt(static_cast<int>(nSearched), &entry, &commands) ? entry.nEndOffset : nSearched + 7;
        }
    });
}

TEST(EffectReadAhead, AgreesWithTheReaderAtAnyIncreasingKeys)
{
    ForRandomScripts(kSeed + 1, [](std::string_view text, const CPlainEffectReader& reader, CEffectReadAhead& ahead,
                                   std::mt19937& rng) {
        // Every key, or a few at random; now and then one asked twice.
        const unsigned uEvery = 1 + rng() % 4;
        for (const int nKey : KeysOf(text)) {
            if (rng() % uEvery == 0) {
                ExpectSameAt(ahead, reader, nKey);
                if (rng() % 8 == 0) {
                    ExpectSameAt(ahead, reader, nKey);
                }
            }
        }
        // Past the end, and a key smaller than those asked for: still the reader's answer.
        ExpectSameAt(ahead, reader, static_cast<int>(text.size()));
        ExpectSameAt(ahead, reader, KeysOf(text).front());
    });
}

TEST(EffectReadAhead, WithoutTheThreadEveryEntryIsReadOnTheCallersThread)
{
    std::mt19937 rng(kSeed + 2);
    const CPaddedText script(RandomScript(rng, 500));
    const CPlainEffectReader reader(script.View());
    CEffectReadAhead ahead;
    ahead.Begin(script.View(), 0);
    for (const int nKey : KeysOf(script.View())) {
        ExpectSameAt(ahead, reader, nKey);
    }
    EXPECT_EQ(ahead.ReadAt(ahead.KeyFrom(-1)), nullptr);
}

TEST(EffectReadAhead, StartsOnce)
{
    const CPaddedText script(kPieces[0]);
    CEffectReadAhead ahead;
    EXPECT_TRUE(ahead.Start());
    EXPECT_FALSE(ahead.Start());
    ahead.Begin(script.View(), 0);
    const PlainEffectEntry* pEntry = ahead.ReadAt(ahead.KeyFrom(0));
    ASSERT_NE(pEntry, nullptr);
    EXPECT_EQ(pEntry->name, "intro");
}

// A load that fails before its effects never gives the thread a script: it stops all the
// same, whether it still waits for one or has gone to sleep.
TEST(EffectReadAhead, StopsWithoutEverBeginning)
{
    for (const int nMilliseconds : {0, 20}) {
        CEffectReadAhead ahead;
        ASSERT_TRUE(ahead.Start());
        std::this_thread::sleep_for(std::chrono::milliseconds(nMilliseconds));
    }
}

// A loader that stops early (an unknown class) leaves a thread that has filled every batch
// and waits for one to come back: it must stop all the same.
TEST(EffectReadAhead, StopsWhileTheThreadWaitsForAFreeBatch)
{
    std::string strText;
    for (int i = 0; i < 40000; ++i) {
        strText += "#\n";
    }
    const CPaddedText script(strText + kPieces[0]);
    for (int nAsked : {0, 1, 100}) {
        CEffectReadAhead ahead;
        ASSERT_TRUE(ahead.Start());
        ahead.Begin(script.View(), 0);
        for (int i = 0; i < nAsked; ++i) {
            EXPECT_EQ(ahead.ReadAt(2 * i), nullptr);
        }
        // Long enough for the thread to fill its batches; the test holds whether it has.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

} // namespace
