// The file layer: Windows paths on a case-sensitive file system, and text-mode reads.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/win32/Paths.h"

namespace {

namespace fs = std::filesystem;

// Runs path resolution and text-mode reading against real files. Each test gets a folder of its
// own name in the working directory, emptied before and removed after, and fills it through Write.
// The tests then ask ResolveWindowsPath for the spelling on disk, or open a file with
// OpenFileForReading and pull it through ReadTextMode or ReadTextModeChar, which drop the CR of
// each CR LF pair.
class PathsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = std::string("paths_") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Clears what an earlier run that broke off may have left; a stray file could change which
        // name matches.
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    void Write(const std::string& relative, const std::string& bytes)
    {
        const fs::path path = fs::path(m_folder) / relative;
        // An ofstream does not create folders, so the parents come first. The temporary stream
        // closes at the end of its statement, so the bytes are in the file when Write returns.
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

    std::string m_folder;
};

} // namespace

TEST_F(PathsTest, ResolvesEachComponentWithoutRegardToCase)
{
    Write("Data/Textures/Loading.JPG", "x");
    Write("Data/textures2/a.txt", "x");
    struct Case {
        std::string request;
        std::string resolved;
    };
    // Each component takes its spelling from the disk and a doubled slash becomes one, but "." and
    // ".." stay in the result. When the last component is missing, the folders that did match keep
    // the request's spelling too: "/data/textures", not "/Data/Textures".
    const Case cases[] = {
        {"\\Data\\Textures\\Loading.JPG", "/Data/Textures/Loading.JPG"},
        {"\\data\\textures\\loading.jpg", "/Data/Textures/Loading.JPG"},
        {"/DATA//TEXTURES/loading.jpg", "/Data/Textures/Loading.JPG"},
        {"\\data\\TEXTURES2\\A.TXT", "/Data/textures2/a.txt"},
        {"\\data\\.\\textures\\..\\Textures\\LOADING.jpg", "/Data/./Textures/../Textures/Loading.JPG"},
        // Nothing matches: the request with slashes, so that opening it fails as usual.
        {"\\data\\textures\\missing.jpg", "/data/textures/missing.jpg"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ResolveWindowsPath(m_folder + c.request), m_folder + c.resolved) << c.request;
    }
    const std::string absolute = fs::absolute(m_folder).string();
    EXPECT_EQ(ResolveWindowsPath(absolute + "\\DATA\\textures\\loading.jpg"), absolute + "/Data/Textures/Loading.JPG");
    EXPECT_EQ(ResolveWindowsPath(""), "");
}

TEST_F(PathsTest, ExactNameWinsAndAmbiguousNamesResolveTheSameWayEveryTime)
{
    Write("readme.TXT", "upper");
    Write("readme.txt", "lower");
    EXPECT_EQ(ResolveWindowsPath(m_folder + "/readme.txt"), m_folder + "/readme.txt");
    // README.txt equals neither name exactly, so both fit. The expected one comes first in byte
    // order, where 'T' sorts before 't'.
    EXPECT_EQ(ResolveWindowsPath(m_folder + "/README.txt"), m_folder + "/readme.TXT");
}

TEST_F(PathsTest, TextModeDropsCrBeforeLfOnlyAcrossEveryBlockBoundary)
{
    // CR LF pairs at every offset of a long file, so that some straddle the reads' blocks.
    std::string bytes;
    std::string expected;
    // Each turn adds 0 to 6 letters, a CR LF and a lone CR that must survive. For i = 2,
    // "aa\r\n\r" becomes "aa\n\r". When the next turn has no letters the file holds "\r\r\n", of
    // which only the second CR goes. The file also ends in a lone CR.
    for (int i = 0; i < 3000; ++i) {
        bytes += std::string(static_cast<size_t>(i % 7), 'a') + "\r\n" + "\r";
        expected += std::string(static_cast<size_t>(i % 7), 'a') + "\n" + "\r";
    }
    Write("text.txt", bytes);
    // With blocks of 1 a CR and its LF never fit in one request, while 100000 exceeds the file's
    // 17994 bytes and takes it in a single call.
    for (const size_t block : {size_t(1), size_t(2), size_t(3), size_t(64), size_t(4096), size_t(100000)}) {
        FILE* file = OpenFileForReading(m_folder + "\\TEXT.txt", true);
        ASSERT_NE(file, nullptr);
        std::string got;
        std::string chunk(block, '\0');
        size_t n = 0;
        while ((n = ReadTextMode(chunk.data(), 1, block, file)) > 0) {
            got.append(chunk, 0, n);
        }
        EXPECT_EQ(got, expected) << "blocks of " << block;
        std::fclose(file);
    }
    FILE* file = OpenFileForReading(m_folder + "/text.txt", true);
    std::string got;
    for (int c = ReadTextModeChar(file); c != EOF; c = ReadTextModeChar(file)) {
        got.push_back(static_cast<char>(c));
    }
    EXPECT_EQ(got, expected);
    // The position counts bytes on disk, not characters handed out: 17994 against the 14994 in
    // got, one CR fewer for each of the 3000 pairs.
    EXPECT_EQ(std::ftell(file), static_cast<long>(bytes.size()));
    std::fclose(file);
}

TEST_F(PathsTest, TextModeBlocksCountWholeTranslatedElements)
{
    Write("t.txt", "ab\r\ncd\r\n");
    FILE* file = OpenFileForReading(m_folder + "/t.txt", true);
    char block[8] = {};
    EXPECT_EQ(ReadTextMode(block, 4, 2, file), 1u); // 6 bytes after translation: one whole element
    EXPECT_EQ(std::string(block, 6), "ab\ncd\n");
    // An element size of zero gives 0, as fread does, and must not end in a division by it.
    EXPECT_EQ(ReadTextMode(block, 0, 2, file), 0u);
    std::fclose(file);
    EXPECT_EQ(OpenFileForReading(m_folder + "/none.txt", true), nullptr);
}

// Only regular files are data files; what is no regular file is refused without blocking (a
// FIFO would hold the open until a writer came).
TEST_F(PathsTest, OnlyRegularFilesOpenAndNothingElseBlocks)
{
    Write("data/real.txt", "real");
    fs::create_directories(m_folder + "/data/folder");
    ASSERT_EQ(mkfifo((m_folder + "/data/pipe.png").c_str(), 0600), 0);
    // A relative link target is looked up from the link's own folder, hence the bare name without
    // m_folder.
    fs::create_symlink("real.txt", m_folder + "/data/link.txt");
    fs::create_symlink("pipe.png", m_folder + "/data/link-to-pipe.png");
    fs::create_symlink("/dev/zero", m_folder + "/data/zeros.raw");
    struct Case {
        const char* name;
        bool opens;
    };
    // A link is judged by what it leads to: the one to real.txt opens, those to the FIFO and to
    // the device do not.
    const Case cases[] = {
        {"\\data\\real.txt", true},        {"\\DATA\\LINK.TXT", true},
        {"\\data\\folder", false},         {"\\data\\pipe.png", false},
        {"\\data\\link-to-pipe.png", false}, {"\\data\\zeros.raw", false},
    };
    for (const Case& c : cases) {
        // Should an open block all the same, a writer comes after a while and lets it go.
        std::atomic<bool> done{false};
        // Watches every 10 ms for up to 3 seconds. Opening a FIFO for writing with O_NONBLOCK
        // fails at once when no reader is there, so the rescuer cannot get stuck itself; when a
        // reader is waiting, it succeeds and releases it.
        std::thread rescuer([&] {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
            while (!done && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (!done) {
                const int fd = open((m_folder + "/data/pipe.png").c_str(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0)
                    close(fd);
            }
        });
        const auto started = std::chrono::steady_clock::now();
        FILE* file = OpenFileForReading(m_folder + c.name, false);
        // The exchange also tells the rescuer to stop, so a quick open costs about 10 ms instead
        // of 3 seconds. An open that had to be rescued returns after some 3 seconds, well past the
        // limit of 2.
        const bool blocked = !done.exchange(true) && std::chrono::steady_clock::now() - started > std::chrono::seconds(2);
        rescuer.join();
        EXPECT_FALSE(blocked) << c.name;
        EXPECT_EQ(file != nullptr, c.opens) << c.name;
        if (file) {
            char text[8] = {};
            // Eight bytes are asked for and the file holds the four of "real".
            EXPECT_EQ(std::fread(text, 1, sizeof text, file), 4u) << c.name; // reads block as usual again
            std::fclose(file);
        }
    }
}
