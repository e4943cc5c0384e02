// ExtractRarMember on solid archives asked member by member in any order: the state kept from
// call to call changes no result. Every member comes out byte-exact in archive order, reverse,
// shuffled and repeated; damage fails exactly the members a fresh extraction fails; a changed
// file, another archive or an encrypted chain is never served from what was kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "io/rar/ExtractRarMember.h"
#include "io/rar/RarScratchDir.h"
#include "io/rar/RarTestArchive.h"
#include "io/rar/RarTestEncoder.h"

namespace {

using RarTest::Bytes;
using RarTest::Member;
using RarTest::Writer;

const std::string kFixtures = std::string(ORB_SHARED_FIXTURES) + "/rar/";

// The member's bytes, or nothing for a failure (which must leave null and 0 behind).
struct Result {
    bool ok = false;
    Bytes bytes;
    bool operator==(const Result&) const = default;
};

Result Extract(const std::string& archive, const std::string& member, const char* password = nullptr)
{
    char* buffer = reinterpret_cast<char*>(1);
    int size = -1;
    Result r;
    r.ok = ExtractRarMember(&buffer, &size, member.c_str(), archive.c_str(), password) != 0;
    if (r.ok) {
        r.bytes.assign(buffer, buffer + size);
        delete[] buffer;
    } else {
        EXPECT_EQ(buffer, nullptr);
        EXPECT_EQ(size, 0);
    }
    return r;
}

std::vector<std::vector<int>> Orders(int count)
{
    std::vector<int> forward(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        forward[size_t(i)] = i;
    std::vector<int> reverse(forward.rbegin(), forward.rend());
    std::vector<int> shuffled = forward;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    std::vector<int> repeated; // each member twice, and a member early in the chain after a late one
    for (int i : shuffled)
        repeated.insert(repeated.end(), {i, i, count - 1 - i});
    return {forward, reverse, shuffled, repeated};
}

class RarSolidOrders : public RarTest::ScratchDir {
protected:
    // A solid chain of count compressed members with a stored member in the middle.
    void MakeArchive(int count, const char* password = nullptr)
    {
        m_names.clear();
        m_contents.clear();
        for (int i = 0; i < count; ++i) {
            m_names.push_back("DATA\\M" + std::to_string(i) + ".TXT");
            m_contents.push_back(RarTest::WordText(3000 + size_t(i) * 977, uint32_t(i)));
        }
        std::vector<Member> chain = RarTest::SolidChain(m_names, m_contents, password);
        Writer writer(true);
        for (int i = 0; i < count; ++i) {
            if (i == count / 2)
                writer.Add({"DATA\\STORED.BIN", RarTest::BytesOf("stored between links")});
            writer.Add(chain[size_t(i)]);
        }
        m_archive = Write("solid.rar", writer.Build());
        m_other = Write("other.rar", Writer(true).Add({"OTHER.TXT", RarTest::BytesOf("other")}).Build());
    }

    // What a call with nothing kept returns: another archive asked in between lets go of it.
    Result Fresh(const std::string& archive, const std::string& member, const char* password = nullptr)
    {
        Extract(m_other, "OTHER.TXT");
        return Extract(archive, member, password);
    }

    std::vector<std::string> m_names;
    std::vector<Bytes> m_contents;
    std::string m_archive;
    std::string m_other;
};

TEST_F(RarSolidOrders, EveryOrderGivesEveryMemberByteExact)
{
    MakeArchive(12);
    for (const std::vector<int>& order : Orders(12)) {
        Fresh(m_archive, "none");
        for (int i : order) {
            Result r = Extract(m_archive, m_names[size_t(i)]);
            ASSERT_TRUE(r.ok) << "member " << i;
            EXPECT_EQ(r.bytes, m_contents[size_t(i)]) << "member " << i;
            // A stored member and a missing one between links change nothing.
            if (i == 3) {
                EXPECT_EQ(Extract(m_archive, "data/stored.bin").bytes, RarTest::BytesOf("stored between links"));
            }
            if (i == 5) {
                EXPECT_FALSE(Extract(m_archive, "DATA\\MISSING.TXT").ok);
            }
        }
    }
}

TEST_F(RarSolidOrders, AnotherArchiveBetweenRequestsChangesNothing)
{
    MakeArchive(6);
    for (int i : {5, 0, 3, 1, 4, 2}) {
        EXPECT_EQ(Extract(m_archive, m_names[size_t(i)]).bytes, m_contents[size_t(i)]) << "member " << i;
        EXPECT_EQ(Extract(m_other, "other.txt").bytes, RarTest::BytesOf("other"));
    }
}

TEST_F(RarSolidOrders, FixtureMembersInEveryOrder)
{
    if (!std::filesystem::is_directory(kFixtures))
        GTEST_SKIP() << "shared RAR fixtures not found at " << kFixtures << " (../shared absent)";
    const std::string archive = kFixtures + "gen-solid.rar";
    const std::vector<std::pair<std::string, uint32_t>> members = {
        {"DATA\\TEXTURES\\A.TXT", 0x12925863}, {"DATA\\B.TXT", 0xd78b5e77}, {"MUSIC\\C.BIN", 0xdfcc3b89}};
    std::vector<int> order = {0, 1, 2};
    do {
        Fresh(archive, "none");
        for (int i : order) {
            Result r = Extract(archive, members[size_t(i)].first);
            ASSERT_TRUE(r.ok) << members[size_t(i)].first;
            EXPECT_EQ(RarTest::Crc(r.bytes), members[size_t(i)].second) << members[size_t(i)].first;
        }
    } while (std::next_permutation(order.begin(), order.end()));
}

// Damage in the middle of the chain: in every order, each member succeeds or fails exactly as
// it does when asked with nothing kept.
TEST_F(RarSolidOrders, DamageFailsTheSameMembersInAnyOrder)
{
    MakeArchive(8);
    const Bytes whole = RarTest::ReadFile(m_archive);
    const Bytes damagedMember = m_contents[4];
    struct Case {
        const char* what;
        Bytes archive;
    };
    std::vector<Member> chain = RarTest::SolidChain(m_names, m_contents);
    Writer flipped(true);
    for (size_t i = 0; i < chain.size(); ++i) {
        chain[i].flipDataCrc = i == 4;
        flipped.Add(chain[i]);
    }
    std::vector<Case> cases = {{"member 4's CRC wrong", flipped.Build()}};
    // Bytes in member 4's packed data: found as the packed stream inside the archive.
    const Bytes& packed = chain[4].data;
    auto at = std::search(whole.begin(), whole.end(), packed.begin(), packed.end());
    ASSERT_NE(at, whole.end());
    for (size_t offset : {size_t(0), packed.size() / 3, packed.size() / 2}) {
        Bytes damaged = whole;
        damaged[size_t(at - whole.begin()) + offset] ^= 0x5A;
        cases.push_back({"member 4's data damaged", damaged});
    }

    for (size_t n = 0; n < cases.size(); ++n) {
        const Case& c = cases[n];
        SCOPED_TRACE(c.what);
        std::string path = Write("damaged-" + std::to_string(n) + ".rar", c.archive);
        std::vector<Result> expected;
        for (const std::string& name : m_names)
            expected.push_back(Fresh(path, name));
        ASSERT_TRUE(expected[3].ok);
        ASSERT_FALSE(expected[4].ok);
        for (const std::vector<int>& order : Orders(8)) {
            Fresh(path, "none");
            for (int i : order)
                EXPECT_EQ(Extract(path, m_names[size_t(i)]), expected[size_t(i)]) << "member " << i;
        }
    }
}

TEST_F(RarSolidOrders, AFileChangedBetweenRequestsIsReadAgain)
{
    MakeArchive(4);
    ASSERT_TRUE(Extract(m_archive, m_names[3]).ok); // keeps members 0 to 2
    std::vector<Bytes> changed = {RarTest::WordText(5000, 90), RarTest::WordText(6000, 91), RarTest::WordText(7000, 92)};
    std::vector<Member> chain = RarTest::SolidChain({m_names[0], m_names[1], m_names[2]}, changed);
    Write("solid.rar", Writer(true).Add(chain[0]).Add(chain[1]).Add(chain[2]).Build());
    EXPECT_EQ(Extract(m_archive, m_names[1]).bytes, changed[1]);
    EXPECT_EQ(Extract(m_archive, m_names[0]).bytes, changed[0]);
    EXPECT_FALSE(Extract(m_archive, m_names[3]).ok);
}

// Nothing unpacked with the password is kept: each request needs it again.
TEST_F(RarSolidOrders, EncryptedChainsNeedThePasswordAtEveryRequest)
{
    MakeArchive(6, "password");
    for (const std::vector<int>& order : Orders(6)) {
        for (int i : order) {
            EXPECT_EQ(Extract(m_archive, m_names[size_t(i)], "password").bytes, m_contents[size_t(i)]) << "member " << i;
            EXPECT_FALSE(Extract(m_archive, m_names[size_t(i)]).ok) << "member " << i;
            EXPECT_FALSE(Extract(m_archive, m_names[size_t(5 - i)], "wrong").ok) << "member " << 5 - i;
        }
    }
}

} // namespace
