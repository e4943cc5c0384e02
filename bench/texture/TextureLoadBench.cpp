// Loading a 2048 x 2048 PNG and JPEG into a texture, against FreeImage decoding the same
// bytes alone. The ratio of the two is the cost of everything the texture load adds
// (stream callbacks, upload, parameters, mipmaps). Goals, measured in pairs after the Google
// Benchmark cases (only the goals with --goals): at most 1.2 without mipmaps and 1.25 with
// them (trilinear), for each format.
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

#include "PairedGoal.h"
#include "gl/RenderContext.h"
#include "gl/WindowGL.h"
#include "io/InputMemory.h"
#include "texture/Texture2D.h"

namespace {

// Writes two test pictures with the convert command, keeps their encoded bytes in memory and times
// turning them into textures against decoding them. Decode and Load both take their bytes from
// Image, so they work on the same input and no file reading is timed. The benchmark cases and
// RunGoals share these two functions. main has the pictures and the render context ready before
// either runs.
std::vector<unsigned char> MakeImage(const char* szFormat)
{
    const std::string path = std::string("/tmp/orbelune-texture-bench.") + szFormat;
    // The fixed seed makes the random plasma repeatable, so separate runs can be compared.
    const std::string command = "convert -size 2048x2048 -seed 7 plasma:red-blue -depth 8 '" + path + "' 2>/dev/null";
    // A failed command gives an empty vector, which main takes as the sign to stop.
    if (std::system(command.c_str()) != 0)
        return {};
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::remove(path.c_str());
    return bytes;
}

const std::vector<unsigned char>& Image(const char* szFormat)
{
    // Both pictures are made on the first call, whichever format it asks for, and stay until exit.
    // main makes that call before anything is timed.
    static const std::vector<unsigned char> png = MakeImage("png");
    static const std::vector<unsigned char> jpg = MakeImage("jpg");
    return std::string(szFormat) == "png" ? png : jpg;
}

void Decode(const char* szFormat, FREE_IMAGE_FORMAT format)
{
    const std::vector<unsigned char>& bytes = Image(szFormat);
    // The cast is needed because FreeImage takes a non-const pointer; this stream is only loaded
    // from.
    FIMEMORY* pMemory = FreeImage_OpenMemory(const_cast<unsigned char*>(bytes.data()), static_cast<DWORD>(bytes.size()));
    FIBITMAP* pBitmap = FreeImage_LoadFromMemory(format, pMemory, 0);
    // Keeps the compiler from treating the decoded bitmap as an unused result.
    benchmark::DoNotOptimize(pBitmap);
    // Releasing the bitmap counts towards the decode time, just as destroying the texture counts
    // towards the time of Load.
    FreeImage_Unload(pBitmap);
    FreeImage_CloseMemory(pMemory);
}

bool Load(const char* szFormat, int nFilter)
{
    const std::vector<unsigned char>& bytes = Image(szFormat);
    const TextureLoadSettings settings{32, nFilter, true, false};
    CInputMemory input;
    input.Open(bytes.data(), static_cast<int>(bytes.size()));
    // A local texture makes each call start from a new object, and its destruction on return falls
    // inside the measured time.
    UtilGL::Texturing::CTexture2D texture;
    const bool loaded = texture.Load(&input, "bench", szFormat, false, &settings);
    glFinish(); // the upload and the levels count in full
    return loaded;
}

void DecodeOnly(benchmark::State& state, const char* szFormat, FREE_IMAGE_FORMAT format)
{
    for (auto _ : state)
        Decode(szFormat, format);
}

void LoadTexture(benchmark::State& state, const char* szFormat, int nFilter)
{
    for (auto _ : state)
        if (!Load(szFormat, nFilter))
            state.SkipWithError("load failed");
}

// The lambdas hold c by reference, which works because RunPairedGoal has finished calling them
// when it returns. Members left out keep their defaults, 15 counted pairs and an empty prepare.
// With a goal of 1.2 and a decode of 100 ms, a load may take 120 ms, which leaves 20 ms for
// everything but the decoding.
void RunGoals()
{
    struct Case {
        const char* format;
        FREE_IMAGE_FORMAT decoder;
        const char* name;
    };
    for (const Case c : {Case{"png", FIF_PNG, "PNG"}, Case{"jpg", FIF_JPEG, "JPEG"}}) {
        RunPairedGoal({std::string("texture: 2048^2 ") + c.name + " to a texture / decode alone", 1.2,
                       [&] { Load(c.format, 1); }, [&] { Decode(c.format, c.decoder); }});
        RunPairedGoal({std::string("texture: 2048^2 ") + c.name + " to a mipmapped texture / decode alone", 1.25,
                       [&] { Load(c.format, 3); }, [&] { Decode(c.format, c.decoder); }});
    }
}

// The second macro argument names the case, and those after it are passed to the function behind
// state. Filter 1 is used for the plain cases and 3 for the mipmapped ones.
BENCHMARK_CAPTURE(DecodeOnly, png, "png", FIF_PNG)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadTexture, png, "png", 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadTexture, png_mipmapped, "png", 3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DecodeOnly, jpg, "jpg", FIF_JPEG)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadTexture, jpg, "jpg", 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadTexture, jpg_mipmapped, "jpg", 3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    const bool goalsOnly = GoalsOnly(&argc, argv);
    benchmark::Initialize(&argc, argv);
    if (Image("png").empty() || Image("jpg").empty()) {
        std::fprintf(stderr, "convert could not write the test images\n");
        return 1;
    }
    CWindowGL window;
    // The order matters: the chain stops at the first step that fails, and texture calls need a
    // current context, so this comes before all cases and goals.
    if (!UtilGL::RenderContext::Create(32, 24, 8) || !window.Create("Texture benchmark", nullptr, 320, 240, false, 0) ||
        !window.SetAsActiveWindow()) {
        std::fprintf(stderr, "no render context (is DISPLAY set?)\n");
        return 1;
    }
    if (!goalsOnly)
        benchmark::RunSpecifiedBenchmarks();
    RunGoals();
    // Teardown reverses the setup. No texture is left by now, since each one lives only within a
    // call of Load.
    window.Destroy();
    UtilGL::RenderContext::Delete();
    benchmark::Shutdown();
    return 0;
}
