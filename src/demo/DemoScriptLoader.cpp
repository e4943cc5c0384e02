// DemoScriptLoader.cpp: CDemo::LoadScript and the reader behind it.
//
// The script's three top-level blocks ("#DemoSettings", the optional "#Hidden Layers" and
// "#Resources") are each found by their first occurrence in the whole text; "#Effect"
// entries count only after the "#Resources" block. Every failure shows one message and
// leaves the demo without resources and effects.
#include "demo/DemoScriptLoader.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "demo/Demo.h"
#include "io/OpenInput.h"
#include "log/Logger.h"
#include "plugin/PluginManager.h"
#include "script/Effect.h"
#include "script/Resource.h"

namespace {

constexpr char kSeparator = '=';
constexpr const char* kResourceKey = "#Resource";
constexpr const char* kEffectKey = "#Effect";
// The script's text is followed by zeros that the parser's searches may read.
constexpr size_t kScriptPadding = CScriptParser::kTextPadding;

// The parser's cursor is its stream's: one move of the stream, where the parser's own
// relative moves would first ask where it stands.
void SeekTo(CScriptParser& parser, int nOffset)
{
    parser.GetInput()->Seek(nOffset, CInput::FromStart);
}

// Window sizes are truncated toward zero; values beyond the integer range saturate (a
// plain conversion of those is undefined).
int TruncateToInt(float fValue)
{
    if (std::isnan(fValue)) {
        return 0;
    }
    if (fValue >= 2147483647.0f) {
        return INT_MAX;
    }
    if (fValue <= -2147483648.0f) {
        return INT_MIN;
    }
    return static_cast<int>(fValue);
}

// A message's reason, on the lines below the message's own text.
std::string Because(const std::string& strReason)
{
    return strReason.empty() ? std::string() : "\n" + strReason;
}

constexpr size_t kMostScriptWarnings = 50;

// A slip that loads but plays otherwise than written: in the log, and to whoever collects the
// messages (the author's overlay).
void Warn(const std::string& strWarning)
{
    CLogger::Instance().Write("\nWARNING - %s", strWarning.c_str());
    PassToErrorSink(("warning: " + strWarning).c_str());
}

std::string UnknownClass(const std::string& strType, const std::string& strClass)
{
    const CPluginManager& plugins = CPluginManager::Instance();
    const auto offered = plugins.GetTypes().find(strType);
    return ExplainUnknownClass(strClass, offered != plugins.GetTypes().end() ? offered->second : std::vector<std::string>(),
                               plugins.GetSkipped());
}

}  // namespace

bool CDemo::LoadScript(const std::string& strScriptFile, const std::string& strArchive)
{
    FreeDemo();
    CLogger::Instance().Write("\nLoading demoscript %s (data file %s)", strScriptFile.c_str(),
                              strArchive.empty() ? "NULL" : strArchive.c_str());
    CDemoScriptLoader loader(*this, strScriptFile);
    return loader.Load(strArchive);
}

bool CDemo::LoadScriptFrom(CInput& script, const std::string& strScriptName)
{
    FreeDemo();
    CDemoScriptLoader loader(*this, strScriptName);
    return loader.LoadFrom(script);
}

CDemoScriptLoader::CDemoScriptLoader(CDemo& demo, const std::string& strScriptFile)
    : m_demo(demo), m_strScriptFile(strScriptFile)
{
}

CDemoScriptLoader::~CDemoScriptLoader()
{
    CloseBlock();
    m_mainParser.Attach(nullptr);
    m_scriptInput.Close();
}

std::string_view CDemoScriptLoader::ScriptText() const
{
    return std::string_view(m_pScriptText.get(), static_cast<size_t>(m_nScriptLength));
}

bool CDemoScriptLoader::ReadScriptText(CInput& script)
{
    // A text-mode file delivers fewer bytes than its length when it has CR LF pairs.
    const int nLength = script.GetLength();
    if (nLength < 0 || !script.Seek(0, CInput::FromStart)) {
        return false;
    }
    m_pScriptText.reset(new (std::nothrow) char[static_cast<size_t>(nLength) + kScriptPadding]);
    if (!m_pScriptText) {
        return false;
    }
    // A stream that fails part way counts what it delivered (never less than nothing).
    m_nScriptLength = nLength > 0 ? std::clamp(script.ReadRawData(1, nLength, m_pScriptText.get()), 0, nLength) : 0;
    std::memset(m_pScriptText.get() + m_nScriptLength, 0, kScriptPadding);
    return m_scriptInput.Open(m_pScriptText.get(), m_nScriptLength);
}

bool CDemoScriptLoader::Load(const std::string& strArchive)
{
    const std::unique_ptr<CInput> pScript(OpenInput(m_strScriptFile, true, strArchive));
    if (!pScript) {
        ShowError("Unable to open demoscript %s", m_strScriptFile.c_str());
        return false;
    }
    return LoadFrom(*pScript);
}

bool CDemoScriptLoader::LoadFrom(CInput& script)
{
    if (!ReadScriptText(script)) {
        ShowError("Unable to open demoscript %s", m_strScriptFile.c_str());
        return false;
    }
    m_mainParser.AttachWithText(&m_scriptInput, ScriptText());
    m_mainParser.Rewind();
    // What the format reads silently as something else; nothing is written for a script
    // without such a slip.
    // A file that is no script at all can hold a slip on every line; past the first ones a
    // count says as much as the rest would.
    const std::vector<std::string> warnings = LintScript(View());
    for (size_t i = 0; i < warnings.size() && i < kMostScriptWarnings; ++i) {
        Warn(warnings[i]);
    }
    if (warnings.size() > kMostScriptWarnings) {
        Warn(std::to_string(warnings.size() - kMostScriptWarnings) + " more warnings of this script are not shown");
    }
    if (!ReadSettings() || !ReadHiddenLayers() || !ReadResources() || !ReadEffects()) {
        return false;
    }
    m_demo.m_fLastFrameTime = 0.0f;
    return true;
}

bool CDemoScriptLoader::ReadSettings()
{
    const int nKey = m_mainParser.Find("#DemoSettings", CScriptParser::SEARCH_WHOLE_TEXT, false);
    if (nKey < 0) {
        ShowError("CDemo::LoadScript(): (%s) Error finding DemoSettings", m_strScriptFile.c_str());
        return false;
    }
    if (!ReadBlockAfterCursor(m_mainParser, &m_strBlock)) {
        ShowError("Parse error (#DemoSettings). Field { }%s", Because(ExplainBlock(View(), nKey, "#DemoSettings")).c_str());
        return false;
    }
    OpenBlock();
    m_demo.ResetSettings();

    // Every field is optional: a missing or malformed one keeps its default.
    float afWindow[2] = {800.0f, 600.0f};
    float afViewport[4] = {0.5f, 0.5f, 1.0f, 1.0f};
    float fAspect = 1.3333f;
    const int nMode = CScriptParser::SEARCH_WHOLE_TEXT;
    m_blockParser.ReadFloat("#DemoStart", kSeparator, &m_demo.m_fDemoStart, nMode);
    m_blockParser.ReadFloat("#DemoLength", kSeparator, &m_demo.m_fDemoLength, nMode);
    // The main loop runs while the demo time is within the length: such a length plays nothing.
    if (std::isnan(m_demo.m_fDemoLength) || m_demo.m_fDemoLength < 0.0f) {
        char szWarning[128];
        std::snprintf(szWarning, sizeof(szWarning), "CDemo::LoadScript(): #DemoLength %f is no length of time: nothing will play.",
                      static_cast<double>(m_demo.m_fDemoLength));
        Warn(szWarning);
    }
    m_blockParser.ReadString("#MusicFile", kSeparator, &m_demo.m_strMusicFile, nMode);
    m_blockParser.ReadVector2("#Window", kSeparator, afWindow, nMode);
    m_blockParser.ReadFloat("#Aspect", kSeparator, &fAspect, nMode);
    m_blockParser.ReadBool("#Fullscreen", kSeparator, &m_demo.m_bFullscreen, nMode);
    m_blockParser.ReadVector4("#Viewport", kSeparator, afViewport, nMode);

    m_demo.SetAspect(fAspect);
    m_demo.m_nWindowWidth = TruncateToInt(afWindow[0]);
    m_demo.m_nWindowHeight = TruncateToInt(afWindow[1]);
    m_demo.m_fViewportCenterX = afViewport[0];
    m_demo.m_fViewportCenterY = afViewport[1];
    m_demo.m_fViewportWidth = afViewport[2];
    m_demo.m_fViewportHeight = afViewport[3];
    CloseBlock();
    return true;
}

bool CDemoScriptLoader::ReadHiddenLayers()
{
    const int nKey = m_mainParser.Find("#Hidden Layers", CScriptParser::SEARCH_WHOLE_TEXT, false);
    if (nKey < 0) {
        return true;
    }
    if (!ReadBlockAfterCursor(m_mainParser, &m_strBlock)) {
        ShowError("Parse error (#Hidden Layers). Field { }%s",
                  Because(ExplainBlock(View(), nKey, "#Hidden Layers")).c_str());
        return false;
    }
    OpenBlock();
    int nLayer = 0;
    while (m_blockParser.ReadInt("#Layer", kSeparator, &nLayer, CScriptParser::SEARCH_FROM_CURSOR)) {
        m_demo.m_vecHiddenLayers.push_back(nLayer);
    }
    CloseBlock();
    return true;
}

bool CDemoScriptLoader::ReadResources()
{
    const int nKey = m_mainParser.Find("#Resources", CScriptParser::SEARCH_WHOLE_TEXT, false);
    if (nKey < 0) {
        ShowError("CDemo::LoadScript(): (%s) Error finding resources", m_strScriptFile.c_str());
        return false;
    }
    if (!ReadBlockAfterCursor(m_mainParser, &m_strBlock)) {
        ShowError("Parse error (#Resources). Field { }%s", Because(ExplainBlock(View(), nKey, "#Resources")).c_str());
        return false;
    }
    m_nResourcesStart = BlockStart();
    OpenBlock();
    bool bRead = true;
    for (unsigned int uNumber = 1; bRead; ++uNumber) {
        const int nKey = m_blockParser.Find(kResourceKey, CScriptParser::SEARCH_FROM_CURSOR, false);
        if (nKey < 0) {
            break;
        }
        bRead = ReadResource(uNumber, nKey);
    }
    CloseBlock();
    if (!bRead) {
        DeleteResources();
    }
    return bRead;
}

bool CDemoScriptLoader::ReadResource(unsigned int uNumber, int nKeyOffset)
{
    std::string strName;
    std::string strClass;
    std::string strFile;
    const bool bFields = ReadEntryString(m_blockParser, nKeyOffset, kResourceKey, "#Name", &strName) &&
                         ReadEntryString(m_blockParser, nKeyOffset, kResourceKey, "#Class", &strClass) &&
                         ReadEntryString(m_blockParser, nKeyOffset, kResourceKey, "#File", &strFile);
    const size_t nKeyInScript = static_cast<size_t>(m_nResourcesStart + nKeyOffset);
    if (!bFields || LineHoldsAnotherEntry(m_blockParser, nKeyOffset, kResourceKey)) {
        ShowError("Parse error on resource %u%s", uNumber,
                  Because(ExplainEntry(View(), nKeyInScript, kResourceKey, {"#Name", "#Class", "#File"})).c_str());
        return false;
    }
    CResource* pResource = static_cast<CResource*>(CPluginManager::Instance().NewPlugin("Resource", strClass));
    if (pResource == nullptr) {
        ShowError("Parse error on resource %u. Unknown class (%s)\n%s: %s", uNumber, strClass.c_str(),
                  ScriptPlace(View(), nKeyInScript).c_str(), UnknownClass("Resource", strClass).c_str());
        return false;
    }
    if (pResource->NeedsAdditionalPath()) {
        std::string strPath;
        if (!ReadEntryString(m_blockParser, nKeyOffset, kResourceKey, "#AdditionalPath", &strPath)) {
            ShowError("Parse error on resource %s. Field #AdditionalPath missing", strName.c_str());
            CPluginManager::Instance().DeletePlugin(pResource);
            return false;
        }
        pResource->SetAdditionalPath(strPath);
    }
    pResource->SetName(strName);
    pResource->SetFile(strFile);
    m_demo.m_vecResources.push_back(pResource);
    MovePastEntryKey(m_blockParser, nKeyOffset, kResourceKey);
    return true;
}

bool CDemoScriptLoader::ReadEffects()
{
    // The main parser's cursor stands just after the "#Resources" block.
    bool bRead = true;
    for (int nNumber = 1; bRead; ++nNumber) {
        const int nKey = m_mainParser.Find(kEffectKey, CScriptParser::SEARCH_FROM_CURSOR, false);
        if (nKey < 0) {
            break;
        }
        bRead = ReadEffect(nNumber, nKey);
    }
    if (!bRead) {
        DeleteEffects();
        DeleteResources();
    }
    return bRead;
}

bool CDemoScriptLoader::ReadEffect(int nNumber, int nKeyOffset)
{
    std::string strName;
    std::string strClass;
    const bool bName = ReadEntryString(m_mainParser, nKeyOffset, kEffectKey, "#Name", &strName);
    const bool bClass = bName && ReadEntryString(m_mainParser, nKeyOffset, kEffectKey, "#Class", &strClass);
    if (!bClass || LineHoldsAnotherEntry(m_mainParser, nKeyOffset, kEffectKey)) {
        const std::string strReason =
            Because(ExplainEntry(View(), static_cast<size_t>(nKeyOffset), kEffectKey, {"#Name", "#Class"}));
        if (bName) {
            ShowError("Parse error on effect %s%s", strName.c_str(), strReason.c_str());
        } else {
            ShowError("Parse error on effect %d%s", nNumber, strReason.c_str());
        }
        return false;
    }
    // The block may begin on a later line than the entry.
    if (!ReadBlockAfterCursor(m_mainParser, &m_strBlock)) {
        ShowError("Parse error on effect %s. Field { }%s", strName.c_str(),
                  Because(ExplainBlock(View(), static_cast<size_t>(nKeyOffset), kEffectKey)).c_str());
        return false;
    }
    CEffect* pEffect = NewEffect(strName, strClass, nKeyOffset);
    if (pEffect == nullptr) {
        return false;
    }
    OpenBlock();
    const bool bParsed = pEffect->Parse(&m_blockParser);
    CloseBlock();
    if (!bParsed) {
        const std::string strReason =
            ExplainEffectBlock(View(), static_cast<size_t>(BlockStart()), m_strBlock, *pEffect);
        ShowError("Error on CEffect::Parse(). Effect %s\n%s", strName.c_str(),
                  strReason.empty() ? LogDetailsHint() : strReason.c_str());
        CPluginManager::Instance().DeletePlugin(pEffect);
        return false;
    }
    m_demo.AddEffect(pEffect);
    MovePastEntryKey(m_mainParser, nKeyOffset, kEffectKey);
    return true;
}

CEffect* CDemoScriptLoader::NewEffect(const std::string& strName, const std::string& strClass, int nKeyOffset)
{
    CEffect* pEffect = static_cast<CEffect*>(CPluginManager::Instance().NewPlugin("Effect", strClass));
    if (pEffect == nullptr) {
        const std::string strPlace = nKeyOffset >= 0 ? ScriptPlace(View(), static_cast<size_t>(nKeyOffset)) + ": " : "";
        ShowError("Parse error on effect %s. Class unknown (%s)\n%s%s", strName.c_str(), strClass.c_str(),
                  strPlace.c_str(), UnknownClass("Effect", strClass).c_str());
        return nullptr;
    }
    pEffect->SetName(strName);
    return pEffect;
}

int CDemoScriptLoader::BlockStart() const
{
    // The cursor stands just after the block's closing brace.
    return m_mainParser.Tell() - static_cast<int>(m_strBlock.size()) - 1;
}

bool CDemoScriptLoader::ReadBlockAfterCursor(CScriptParser& parser, std::string* pBlock)
{
    return parser.ReadBlock('{', '}', pBlock, CScriptParser::SEARCH_FROM_CURSOR, true);
}

void CDemoScriptLoader::OpenBlock()
{
    // The block is the script's text between its braces, followed there by the closing brace
    // and the script's padding: the block parser searches it in place instead of a copy.
    const std::string_view block = ScriptText().substr(static_cast<size_t>(BlockStart()), m_strBlock.size());
    m_blockInput.Open(block.data(), static_cast<int>(block.size()));
    m_blockParser.AttachWithText(&m_blockInput, block);
    m_blockParser.Rewind();
}

void CDemoScriptLoader::CloseBlock()
{
    m_blockParser.Attach(nullptr);
    m_blockInput.Close();
}

bool CDemoScriptLoader::ReadEntryString(CScriptParser& parser, int nKeyOffset, const char* szEntryKey,
                                        const char* szField, std::string* pValue)
{
    // From the entry key's last character the line start is found by scanning back: the
    // key's own first character would count as the start of the text at offset 1, which
    // after a leading line break is the line before.
    SeekTo(parser, nKeyOffset + static_cast<int>(std::strlen(szEntryKey)) - 1);
    return parser.ReadString(szField, kSeparator, pValue, CScriptParser::SEARCH_LINE);
}

bool CDemoScriptLoader::LineHoldsAnotherEntry(CScriptParser& parser, int nKeyOffset, const char* szKey)
{
    const int nCursor = parser.Tell();
    SeekTo(parser, nKeyOffset + static_cast<int>(std::strlen(szKey)));
    const bool bFound = parser.Find(szKey, CScriptParser::SEARCH_REST_OF_LINE, false) >= 0;
    SeekTo(parser, nCursor);
    return bFound;
}

void CDemoScriptLoader::MovePastEntryKey(CScriptParser& parser, int nKeyOffset, const char* szKey)
{
    const int nPastKey = nKeyOffset + static_cast<int>(std::strlen(szKey));
    if (parser.Tell() < nPastKey) {
        SeekTo(parser, nPastKey);
    }
}

void CDemoScriptLoader::DeleteEffects()
{
    for (CEffect* pEffect : m_demo.m_vecEffects) {
        CPluginManager::Instance().DeletePlugin(pEffect);
    }
    m_demo.m_vecEffects.clear();
}

void CDemoScriptLoader::DeleteResources()
{
    for (CResource* pResource : m_demo.m_vecResources) {
        pResource->Free(false);
    }
    m_demo.DeleteResources();
}
