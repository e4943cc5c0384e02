// The ZIP reader through OpenInput on arbitrary archive bytes: every member the central
// directory names (a few at most) is opened and read to its end, and so is one that is
// missing. Nothing may crash, hang, read out of bounds, leak or allocate past the member limit;
// an opened stream must serve exactly its length.
#include <unistd.h>
#include <unzip.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "io/OpenInput.h"

namespace {

// One scratch archive per fuzzing process, removed when it exits.
const std::string& ScratchPath()
{
    static const std::string path = "/tmp/orbelune-zip-fuzz-" + std::to_string(getpid()) + ".dat";
    return path;
}

void RemoveScratch() { std::remove(ScratchPath().c_str()); }

// Member names as the central directory spells them, turned into the production's backslashes.
std::vector<std::string> MemberNames(const std::string& path)
{
    std::vector<std::string> names;
    unzFile archive = unzOpen(path.c_str());
    if (!archive)
        return names;
    for (int status = unzGoToFirstFile(archive); status == UNZ_OK && names.size() < 4; status = unzGoToNextFile(archive)) {
        unz_file_info info{};
        char name[512] = {};
        if (unzGetCurrentFileInfo(archive, &info, name, sizeof(name) - 1, nullptr, 0, nullptr, 0) != UNZ_OK)
            break;
        std::string member = name;
        for (char& c : member)
            if (c == '/')
                c = '\\';
        names.push_back(member);
    }
    unzClose(archive);
    return names;
}

void OpenAndReadAll(const std::string& name, const std::string& path)
{
    std::unique_ptr<CInput> input(OpenInput(name, false, path));
    if (!input)
        return;
    const int nLength = input->GetLength();
    std::vector<char> bytes(static_cast<size_t>(nLength > 0 ? nLength : 0) + 1);
    const int nRead = input->ReadRawData(1, nLength + 1, bytes.data());
    if (nLength < 0 || nRead != nLength)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Registered after the path exists, so it runs before the path is destroyed.
    ScratchPath();
    std::atexit(RemoveScratch);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = ScratchPath();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    std::vector<std::string> names = MemberNames(path);
    names.push_back("missing.txt");
    for (const std::string& name : names)
        OpenAndReadAll(name, path);
    return 0;
}
