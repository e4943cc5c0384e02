// The parser on a generated demo script of 5,000 effects (about 2 MB), read the way the
// script loader reads it, against reading the same file once and counting its "#Effect"
// keys with memmem. The goal, measured in pairs after the Google Benchmark cases (only the
// goal with --goals): the loader's reading at most 5 x the memmem reading.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "PairedGoal.h"
#include "io/InputFile.h"
#include "io/InputMemory.h"
#include "script/Effect.h"
#include "script/ScriptParser.h"
#include "script/Var.h"

namespace {

// Builds a synthetic script, writes it to a temporary file and times two ways through it: a memmem
// count and a full parse. ParseFile picks the input, a file stream or a memory copy, and hands it
// to ParseLikeTheLoader. There one parser walks the whole script and cuts brace blocks out as
// strings, and a second parser reads each string through a memory input. The effect and var
// classes give the parser real objects to fill, and the goal in main uses the same functions as
// the benchmark cases.
constexpr int kEffects = 5000;

std::string GenerateScript()
{
    // "#Effect" with its hash stands in the effect headers alone, not in the class name
    // "BenchEffect", so the memmem count comes to kEffects. New text here must keep that.
    std::string text =
        "Generated benchmark production\n"
        "#DemoSettings {\n  #DemoStart = 0\n  #DemoLength = 600.5\n  #MusicFile = \"music.ogg\"\n"
        "  #Window = (1024, 768) #Fullscreen = false\n  #Aspect = 1.7777\n  #Viewport = (0.5, 0.5, 1, 0.75)\n}\n"
        "#Hidden Layers { #Layer = 7 #Layer = 9 }\n#Resources {\n";
    for (int i = 0; i < 50; ++i) {
        text += "  #Resource #Name = \"res" + std::to_string(i) + "\" #Class = \"BenchResource\" #File = \"data\\\\r" +
                std::to_string(i) + ".png\"\n";
    }
    text += "}\n";
    char szEffect[1024];
    for (int i = 0; i < kEffects; ++i) {
        // The filled text stays well below the 1024 bytes of szEffect; snprintf would cut a longer
        // one and lose its closing brace. The last effect, i = 4999, is fx04999 with times 499.5
        // to 511.25, layer 7 and res49. The command <flash {3}> puts a brace pair inside the
        // block, so the first closing brace is not the block's end.
        std::snprintf(szEffect, sizeof(szEffect),
                      "#Effect #Name = \"fx%05d\" #Class = \"BenchEffect\"\n"
                      "{\n"
                      "  #Begin = %d.5 #End = %d.25\n"
                      "  #Layer = %d\n"
                      "  #Resource #Name = \"input\" #Class = \"BenchResource\" #Value = \"res%d\"\n"
                      "  #Var #Name = \"speed\" #Class = \"Float\" #Value = 1.25\n"
                      "  #Var #Name = \"color\" #Class = \"Vector4\" #Value = (1, 0.5, 0.25, 1)\n"
                      "  #Command <fade in> #Time = 0.5\n"
                      "  #Command <flash {3}> #Time = 2.0\n"
                      "  #Command <fade out> #Time = 8.0\n"
                      "  Notes: a layer of particles over the logo, timed to the second pattern.\n"
                      "}\n\n",
                      i, i / 10, i / 10 + 12, i % 8, i % 50);
        text += szEffect;
    }
    return text;
}

class CFloatVar : public CVar {
public:
    std::string GetClassName() const override { return "Float"; }
    bool Parse(CScriptParser* pParser) override
    {
        // An effect's block holds three #Value keys, one for the resource and one for each var, so
        // the search is held to the var's own line.
        return pParser->ReadFloat("#Value", '=', &fValue, CScriptParser::SEARCH_REST_OF_LINE);
    }
    float fValue = 0;
};

class CVector4Var : public CVar {
public:
    std::string GetClassName() const override { return "Vector4"; }
    bool Parse(CScriptParser* pParser) override
    {
        return pParser->ReadVector4("#Value", '=', afValue, CScriptParser::SEARCH_REST_OF_LINE);
    }
    float afValue[4] = {};
};

class CBenchEffect : public CEffect {
public:
    CBenchEffect()
    {
        DefineVar("speed", &m_speed);
        DefineVar("color", &m_color);
        DefineResourceSlot("input", "BenchResource");
    }
    std::string GetClassName() const override { return "BenchEffect"; }
    bool LoadData(const ResourceList&) override { return true; }
    bool Free() override { return true; }
    bool DoFrame(CDemo*, float, float) override { return true; }

private:
    CFloatVar m_speed;
    CVector4Var m_color;
};

class ScriptFile {
public:
    ScriptFile()
    {
        char szPath[] = "/tmp/orbelune-bench-script-XXXXXX";
        const int nFile = mkstemp(szPath);
        m_strPath = szPath;
        const std::string text = GenerateScript();
        m_nSize = text.size();
        if (nFile < 0 || write(nFile, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
            m_strPath.clear();
        }
        if (nFile >= 0) {
            close(nFile);
        }
    }
    ~ScriptFile() { std::remove(m_strPath.c_str()); }
    const std::string& Path() const { return m_strPath; }
    size_t Size() const { return m_nSize; }

private:
    std::string m_strPath;
    size_t m_nSize = 0;
};

const ScriptFile& Script()
{
    // Made on the first call and removed by the destructor at normal exit. Callers ask for Size()
    // to size a buffer before they start timing, so generating the script is not timed.
    static ScriptFile file;
    return file;
}

// The reference: the file read once and its "#Effect" keys counted.
int ReadAndCountWithMemmem(std::vector<char>* pBuffer)
{
    FILE* pFile = std::fopen(Script().Path().c_str(), "rb");
    const size_t nRead = std::fread(pBuffer->data(), 1, pBuffer->size(), pFile);
    std::fclose(pFile);
    int nCount = 0;
    const char* p = pBuffer->data();
    const char* pEnd = pBuffer->data() + nRead;
    // Each hit moves p past its 7 bytes, so no key is counted twice. A rest without a hit, even an
    // empty one, gives null and ends the loop.
    while (const void* pHit = memmem(p, static_cast<size_t>(pEnd - p), "#Effect", 7)) {
        ++nCount;
        p = static_cast<const char*>(pHit) + 7;
    }
    return nCount;
}

void BM_ReadAndCountWithMemmem(benchmark::State& state)
{
    std::vector<char> buffer(Script().Size());
    int nCount = 0;
    for (auto _ : state) {
        nCount = ReadAndCountWithMemmem(&buffer);
        benchmark::DoNotOptimize(nCount);
    }
    state.counters["effects"] = nCount;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Script().Size()));
}

// The loader's reading without the plugin manager: settings, hidden layers, resources,
// then every effect's fields and block, parsed by the effect.
int ParseLikeTheLoader(CInput* pScript, std::vector<std::unique_ptr<CBenchEffect>>* pEffects)
{
    // main keeps its place in the script while block reads the text cut out of it; a single parser
    // would lose the position after each block.
    CScriptParser main;
    CScriptParser block;
    CInputMemory blockInput;
    main.Attach(pScript);
    main.Rewind();
    using P = CScriptParser;
    std::string strBlock;
    main.Find("#DemoSettings", P::SEARCH_WHOLE_TEXT, false);
    main.ReadBlock('{', '}', &strBlock, P::SEARCH_FROM_CURSOR, true);
    // strBlock is used again for the next block. So block is detached and blockInput closed before
    // ReadBlock refills the string, and neither is left on replaced text.
    blockInput.Open(strBlock.data(), static_cast<int>(strBlock.size()));
    block.Attach(&blockInput);
    float fValue = 0;
    float afPair[2];
    float afQuad[4];
    bool bValue = false;
    std::string strValue;
    // Each setting is sought in the whole block, so the calls need not follow the script's order:
    // #Fullscreen is read after #Aspect but stands before it.
    block.ReadFloat("#DemoStart", '=', &fValue, P::SEARCH_WHOLE_TEXT);
    block.ReadFloat("#DemoLength", '=', &fValue, P::SEARCH_WHOLE_TEXT);
    block.ReadString("#MusicFile", '=', &strValue, P::SEARCH_WHOLE_TEXT);
    block.ReadVector2("#Window", '=', afPair, P::SEARCH_WHOLE_TEXT);
    block.ReadFloat("#Aspect", '=', &fValue, P::SEARCH_WHOLE_TEXT);
    block.ReadBool("#Fullscreen", '=', &bValue, P::SEARCH_WHOLE_TEXT);
    block.ReadVector4("#Viewport", '=', afQuad, P::SEARCH_WHOLE_TEXT);
    block.Attach(nullptr);
    blockInput.Close();

    main.Find("#Hidden Layers", P::SEARCH_WHOLE_TEXT, false);
    main.Find("#Resources", P::SEARCH_WHOLE_TEXT, false);
    main.ReadBlock('{', '}', &strBlock, P::SEARCH_FROM_CURSOR, true);
    blockInput.Open(strBlock.data(), static_cast<int>(strBlock.size()));
    block.Attach(&blockInput);
    block.Rewind();
    int nResources = 0;
    // Find gives a negative result when no key is left. With the generated script the loop runs 50
    // times.
    while (block.Find("#Resource", P::SEARCH_FROM_CURSOR, false) >= 0) {
        block.ReadString("#Name", '=', &strValue, P::SEARCH_LINE);
        block.ReadString("#Class", '=', &strValue, P::SEARCH_LINE);
        block.ReadString("#File", '=', &strValue, P::SEARCH_LINE);
        ++nResources;
    }
    block.Attach(nullptr);
    blockInput.Close();

    // When the caller passes the same vector again, the effects of the pass before are destroyed
    // here, so that cost falls inside the next pass's time.
    pEffects->clear();
    pEffects->reserve(kEffects);
    std::string strName;
    std::string strClass;
    while (main.Find("#Effect", P::SEARCH_FROM_CURSOR, false) >= 0) {
        main.ReadString("#Name", '=', &strName, P::SEARCH_LINE);
        main.ReadString("#Class", '=', &strClass, P::SEARCH_LINE);
        if (!main.ReadBlock('{', '}', &strBlock, P::SEARCH_FROM_CURSOR, true)) {
            break;
        }
        CBenchEffect& effect = *pEffects->emplace_back(std::make_unique<CBenchEffect>());
        effect.SetName(strName);
        blockInput.Open(strBlock.data(), static_cast<int>(strBlock.size()));
        block.Attach(&blockInput);
        block.Rewind();
        effect.Parse(&block);
        block.Attach(nullptr);
        blockInput.Close();
    }
    main.Attach(nullptr);
    // 5,000 effects and 50 resources make 5050 for the generated script. The result of Parse plays
    // no part: the number counts the blocks found, not the fields read.
    return static_cast<int>(pEffects->size()) + nResources;
}

// The script read through a text-mode file stream (the loader's way), or read into memory
// once and parsed from there (arg 1).
int ParseFile(bool bFromMemory, std::vector<std::unique_ptr<CBenchEffect>>* pEffects, std::vector<char>* pBuffer)
{
    CInputFile file;
    file.Open(Script().Path(), true);
    if (!bFromMemory)
        return ParseLikeTheLoader(&file, pEffects);
    CInputMemory memory;
    // The read is an argument, so it is done before Open runs, and its return value becomes the
    // length of the memory input.
    memory.Open(pBuffer->data(), file.ReadRawData(1, static_cast<int>(pBuffer->size()), pBuffer->data()));
    file.Close();
    return ParseLikeTheLoader(&memory, pEffects);
}

void BM_ParseLikeTheLoader(benchmark::State& state)
{
    const bool bFromMemory = state.range(0) != 0;
    std::vector<std::unique_ptr<CBenchEffect>> effects;
    std::vector<char> buffer(Script().Size());
    int nObjects = 0;
    for (auto _ : state) {
        nObjects = ParseFile(bFromMemory, &effects, &buffer);
        benchmark::DoNotOptimize(nObjects);
    }
    state.counters["objects"] = nObjects;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Script().Size()));
}

// One effect's block, as CEffect::Parse reads it: the share of the effects in the loader.
void BM_ParseOneEffectBlock(benchmark::State& state)
{
    const std::string strScript = GenerateScript();
    // The last "#Effect" heads fx04999, and the next opening brace begins its block. Nothing but
    // newlines follows the block's closing brace, so searching from the end finds that one and not
    // the brace in <flash {3}>.
    const size_t nOpen = strScript.find('{', strScript.rfind("#Effect"));
    const std::string strBlock = strScript.substr(nOpen + 1, strScript.rfind('}') - nOpen - 1);
    CInputMemory input;
    CScriptParser parser;
    for (auto _ : state) {
        // A new effect for each run, so building it and defining its vars is timed along with the
        // parse, as in the loader's loop.
        CBenchEffect effect;
        input.Open(strBlock.data(), static_cast<int>(strBlock.size()));
        parser.Attach(&input);
        benchmark::DoNotOptimize(effect.Parse(&parser));
        parser.Attach(nullptr);
        input.Close();
    }
}

} // namespace

BENCHMARK(BM_ParseOneEffectBlock);
BENCHMARK(BM_ReadAndCountWithMemmem)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseLikeTheLoader)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    const bool goalsOnly = GoalsOnly(&argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!goalsOnly)
        benchmark::RunSpecifiedBenchmarks();
    std::vector<std::unique_ptr<CBenchEffect>> effects;
    std::vector<char> buffer(Script().Size());
    // false selects the file stream. Parsing from memory is timed by the benchmark case but has no
    // goal.
    RunPairedGoal({"script parser: 5,000-effect script read like the loader / read once with memmem", 5.0,
                   [&] { benchmark::DoNotOptimize(ParseFile(false, &effects, &buffer)); },
                   [&] { benchmark::DoNotOptimize(ReadAndCountWithMemmem(&buffer)); }});
    benchmark::Shutdown();
    return 0;
}
