// RarExtractTool.cpp: the extractor as a whole process, for the benchmark to time against
// unar's: one member of an archive written to a file.
//   orb_rar_extract ARCHIVE MEMBER OUTPUT
#include <cstdio>

#include "io/rar/ExtractRarMember.h"

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: orb_rar_extract ARCHIVE MEMBER OUTPUT\n");
        return 2;
    }
    char* buffer = nullptr;
    int size = 0;
    if (!ExtractRarMember(&buffer, &size, argv[2], argv[1], nullptr))
        return 1;
    std::FILE* out = std::fopen(argv[3], "wb");
    const bool written = out != nullptr && std::fwrite(buffer, 1, static_cast<size_t>(size), out) == static_cast<size_t>(size);
    if (out != nullptr)
        std::fclose(out);
    delete[] buffer;
    return written ? 0 : 1;
}
