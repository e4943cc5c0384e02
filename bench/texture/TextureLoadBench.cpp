// Loading a 2048 x 2048 PNG and JPEG into a texture, against FreeImage decoding the same
// bytes alone. The ratio of the two is the cost of everything the texture load adds
// (stream callbacks, upload, parameters); the goal is at most 1.2 without mipmaps.
//
// Needs a display: run it on the test X server (source tools/test-xserver.sh).
#include <benchmark/benchmark.h>

#include <FreeImage.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gl/RenderContext.h"
#include "gl/WindowGL.h"
#include "io/InputMemory.h"
#include "texture/Texture2D.h"

namespace {

std::vector<unsigned char> MakeImage(const char* szFormat)
{
    const std::string path = std::string("/tmp/orbelune-texture-bench.") + szFormat;
    const std::string command = "convert -size 2048x2048 -seed 7 plasma:red-blue -depth 8 '" + path + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0)
        return {};
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::remove(path.c_str());
    return bytes;
}

const std::vector<unsigned char>& Image(const char* szFormat)
{
    static const std::vector<unsigned char> png = MakeImage("png");
    static const std::vector<unsigned char> jpg = MakeImage("jpg");
    return std::string(szFormat) == "png" ? png : jpg;
}

void DecodeOnly(benchmark::State& state, const char* szFormat, FREE_IMAGE_FORMAT format)
{
    const std::vector<unsigned char>& bytes = Image(szFormat);
    for (auto _ : state) {
        FIMEMORY* pMemory = FreeImage_OpenMemory(const_cast<unsigned char*>(bytes.data()), static_cast<DWORD>(bytes.size()));
        FIBITMAP* pBitmap = FreeImage_LoadFromMemory(format, pMemory, 0);
        benchmark::DoNotOptimize(pBitmap);
        FreeImage_Unload(pBitmap);
        FreeImage_CloseMemory(pMemory);
    }
}

void LoadTexture(benchmark::State& state, const char* szFormat, int nFilter)
{
    const std::vector<unsigned char>& bytes = Image(szFormat);
    const TextureLoadSettings settings{32, nFilter, true, false};
    for (auto _ : state) {
        CInputMemory input;
        input.Open(bytes.data(), static_cast<int>(bytes.size()));
        UtilGL::Texturing::CTexture2D texture;
        if (!texture.Load(&input, "bench", szFormat, false, &settings))
            state.SkipWithError("load failed");
        glFinish();  // the upload counts in full
    }
}

BENCHMARK_CAPTURE(DecodeOnly, png, "png", FIF_PNG)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadTexture, png, "png", 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadTexture, png_mipmapped, "png", 3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DecodeOnly, jpg, "jpg", FIF_JPEG)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadTexture, jpg, "jpg", 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadTexture, jpg_mipmapped, "jpg", 3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (Image("png").empty() || Image("jpg").empty()) {
        std::fprintf(stderr, "convert could not write the test images\n");
        return 1;
    }
    CWindowGL window;
    if (!UtilGL::RenderContext::Create(32, 24, 8) || !window.Create("Texture benchmark", nullptr, 320, 240, false, 0) ||
        !window.SetAsActiveWindow()) {
        std::fprintf(stderr, "no render context (is DISPLAY set?)\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    window.Destroy();
    UtilGL::RenderContext::Delete();
    benchmark::Shutdown();
    return 0;
}
