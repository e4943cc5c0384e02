// Effect.cpp: CEffect's block parse (timing, resources, variables, commands) and its accessors.
#include "script/Effect.h"

#include <algorithm>
#include <utility>

#include "log/Logger.h"
#include "script/EffectTimingChanges.h"
#include "script/ScriptParser.h"
#include "script/Var.h"

namespace {

// Every entry loop must move forward: an entry whose fields stand before its key on the
// line leaves the cursor before the key, and the key would be found again for ever.
void MovePastEntry(CScriptParser* pParser, int nEntryAt, std::string_view key)
{
    // A cursor already beyond the key is left alone. Otherwise the target is counted from the
    // start of the text, hence the rewind before the skip: with "#Resource" (9 characters) found
    // at 40, the cursor ends at 49 and the next search cannot meet the same key.
    if (pParser->Tell() <= nEntryAt) {
        pParser->Rewind();
        pParser->Skip(nEntryAt + static_cast<int>(key.size()));
    }
}

} // namespace

void CEffect::SetTiming(float fBeginTime, float fEndTime, int nLayer)
{
    m_fBeginTime = fBeginTime;
    m_fEndTime = fEndTime;
    m_nLayer = nLayer;
    // Counted after the three members are written, and also when the new values equal the old
    // ones.
    CEffectTimingChanges::Instance().Count();
}

bool CEffect::Parse(CScriptParser* pParser)
{
    // A null parser or a failed rewind returns before anything is counted or changed.
    if (!pParser || !pParser->Rewind()) {
        return false;
    }
    // The timing is read straight into the members.
    CEffectTimingChanges::Instance().Count();
    // The reads stop at the first one that fails: without "#Layer" the result is false, yet the
    // begin and end times are already replaced. Counting beforehand covers that case too.
    if (!pParser->ReadFloat("#Begin", '=', &m_fBeginTime, CScriptParser::SEARCH_WHOLE_TEXT) ||
        !pParser->ReadFloat("#End", '=', &m_fEndTime, CScriptParser::SEARCH_WHOLE_TEXT) ||
        !pParser->ReadInt("#Layer", '=', &m_nLayer, CScriptParser::SEARCH_WHOLE_TEXT)) {
        return false;
    }
    // Each kind of entry is collected in its own pass from the start of the block, so the
    // kinds may be mixed in any order.
    return ParseResources(pParser) && ParseVars(pParser) && ParseCommands(pParser);
}

bool CEffect::ParseResources(CScriptParser* pParser)
{
    CLogger& log = CLogger::Instance();
    const std::string_view key = "#Resource";
    pParser->Rewind();
    for (int nAt; (nAt = pParser->Find(key, CScriptParser::SEARCH_FROM_CURSOR, false)) >= 0;) {
        std::string strName, strClass, strValue;
        // The value is first read raw so that the bare word empty is accepted; the slot then holds
        // the text "empty", not an empty string. Any other value is read a second time by
        // ReadString, which decides whether the entry is valid.
        const bool bRead =
            pParser->ReadString("#Name", '=', &strName, CScriptParser::SEARCH_LINE) &&
            pParser->ReadString("#Class", '=', &strClass, CScriptParser::SEARCH_LINE) &&
            pParser->ReadRawValue("#Value", '=', &strValue, CScriptParser::SEARCH_LINE) &&
            (strValue == "empty" || pParser->ReadString("#Value", '=', &strValue, CScriptParser::SEARCH_LINE));
        if (!bRead) {
            log.Write("\nERROR - CEffect::Parse(): Error parsing resource.");
            return false;
        }
        // The slots must have been defined before the parse, since an entry only fills a slot and
        // never creates one.
        const int nPosition = FindResourceSlot(strName);
        if (nPosition < 0) {
            log.Write("\nERROR - CEffect::Parse(): Resource \"%s\" doesn't belong to this effect.", strName.c_str());
            return false;
        }
        const std::string& strExpected = m_resourceSlots[static_cast<size_t>(nPosition)].strClass;
        if (strExpected != strClass) {
            log.Write("\nERROR - CEffect::Parse(): Error parsing resource \"%s\". Class=%s (expected %s)",
                      strName.c_str(), strClass.c_str(), strExpected.c_str());
            return false;
        }
        // The position was just found, so it is in range. When two entries name the same slot, the
        // later value replaces the earlier one.
        if (!SetResourceSlotValue(nPosition, strValue)) {
            log.Write("\nERROR - CEffect::Parse(): Error setting resource \"%s\" value.", strName.c_str());
            return false;
        }
        MovePastEntry(pParser, nAt, key);
    }
    return true;
}

bool CEffect::ParseVars(CScriptParser* pParser)
{
    CLogger& log = CLogger::Instance();
    const std::string_view key = "#Var";
    pParser->Rewind();
    for (int nAt; (nAt = pParser->Find(key, CScriptParser::SEARCH_FROM_CURSOR, false)) >= 0;) {
        std::string strName, strClass;
        if (!pParser->ReadString("#Name", '=', &strName, CScriptParser::SEARCH_LINE) ||
            !pParser->ReadString("#Class", '=', &strClass, CScriptParser::SEARCH_LINE)) {
            log.Write("\nERROR - CEffect::Parse(): Error parsing var.");
            return false;
        }
        CVar* pVar = FindVar(strName);
        if (!pVar) {
            log.Write("\nERROR - CEffect::Parse(): Error parsing var. \"%s\" doesn't belong to this effect", strName.c_str());
            return false;
        }
        // Compared before the variable parses anything, so an entry written for another class
        // leaves the variable's value as it was.
        const std::string strVarClass = pVar->GetClassName();
        if (strVarClass != strClass) {
            log.Write("\nERROR - CEffect::Parse(): Error parsing var \"%s\". Class=%s (expected %s)",
                      strName.c_str(), strClass.c_str(), strVarClass.c_str());
            return false;
        }
        // The cursor stands on the closing quote of "#Class"; the variable reads from there.
        if (!pVar->Parse(pParser)) {
            log.Write("\nERROR - CEffect::Parse(): Error parsing var \"%s\" (CVar::Parse() failed).", strName.c_str());
            return false;
        }
        MovePastEntry(pParser, nAt, key);
    }
    return true;
}

bool CEffect::ParseCommands(CScriptParser* pParser)
{
    const std::string_view key = "#Command";
    pParser->Rewind();
    for (int nAt; (nAt = pParser->Find(key, CScriptParser::SEARCH_FROM_CURSOR, false)) >= 0;) {
        // The text may span lines; its "#Time" stands on the line of the closing ">".
        float fTime = 0.0f;
        std::string strText;   // handed over to the command list
        // The text has to be read before the time: it moves the cursor to the line on which
        // "#Time" is then searched.
        if (!pParser->ReadBlock('<', '>', &strText, CScriptParser::SEARCH_LINE, true) ||
            !pParser->ReadFloat("#Time", '=', &fTime, CScriptParser::SEARCH_LINE)) {
            CLogger::Instance().Write("\nERROR - CEffect::Parse(): Error parsing command.");
            return false;
        }
        // Commands add up: parsing a block again appends its commands to those already held,
        // whereas resource values are overwritten.
        AddCommand(fTime, std::move(strText));
        MovePastEntry(pParser, nAt, key);
    }
    return true;
}

CVar* CEffect::FindVar(const std::string& strName) const
{
    const auto found = m_vars.find(strName);
    if (found == m_vars.end()) {
        ReportRuntimeError(this, "Error getting var %s", strName.c_str());
        return nullptr;
    }
    // The map holds plain pointers, so even a const effect hands out a variable the caller can
    // change.
    return found->second;
}

int CEffect::FindResourceSlot(const std::string& strName) const
{
    // Scans in the order of definition. The index returned is the position the other slot methods
    // take.
    for (size_t i = 0; i < m_resourceSlots.size(); ++i) {
        if (m_resourceSlots[i].strName == strName) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool CEffect::GetResourceSlotClass(int nPosition, std::string* pOut) const
{
    // Out of range leaves the out text untouched, so a caller must test the result before using
    // it.
    if (nPosition < 0 || nPosition >= GetResourceSlotCount()) {
        return false;
    }
    *pOut = m_resourceSlots[static_cast<size_t>(nPosition)].strClass;
    return true;
}

bool CEffect::GetResourceSlotValue(int nPosition, std::string* pOut) const
{
    if (nPosition < 0 || nPosition >= GetResourceSlotCount()) {
        return false;
    }
    *pOut = m_resourceSlots[static_cast<size_t>(nPosition)].strValue;
    return true;
}

bool CEffect::SetResourceSlotValue(int nPosition, const std::string& strValue)
{
    if (nPosition < 0 || nPosition >= GetResourceSlotCount()) {
        return false;
    }
    // Stores the text as given. The class is not checked here; ParseResources compares it before
    // calling.
    m_resourceSlots[static_cast<size_t>(nPosition)].strValue = strValue;
    return true;
}

void CEffect::AddCommand(float fTime, std::string strText)
{
    // Effects mostly have a few commands: room for them at once saves the first regrowths.
    if (m_commands.capacity() == 0) {
        m_commands.reserve(4);
    }
    // Inserting after every command that is not later is what a stable sort of the
    // appended list gives.
    const auto at = std::upper_bound(m_commands.begin(), m_commands.end(), fTime,
                                     [](float fNew, const EffectCommand& command) { return fNew < command.fTime; });
    // With commands at 1, 2, 2 and 5 seconds, a new one at 2 goes in before the 5, at index 3. The
    // insertion can move the stored commands, so a reference or iterator taken from GetCommands
    // earlier must not be used afterwards.
    m_commands.insert(at, EffectCommand{fTime, std::move(strText)});
}

bool CEffect::GetCommand(int nIndex, float* pTime, std::string* pText) const
{
    // The index follows time order, not script order, and a command added at an earlier time
    // shifts the later ones up by one.
    if (nIndex < 0 || nIndex >= GetCommandCount()) {
        return false;
    }
    const EffectCommand& command = m_commands[static_cast<size_t>(nIndex)];
    *pTime = command.fTime;
    *pText = command.strText;
    return true;
}

bool CEffect::DefineVar(const std::string& strName, CVar* pVar)
{
    // Null is refused before the map is touched. For a name already present emplace changes
    // nothing and reports false, so the first variable stays.
    return pVar && m_vars.emplace(strName, pVar).second;
}

void CEffect::DefineResourceSlot(const std::string& strName, const std::string& strClass, int nPluginData)
{
    // The initialisers follow the member order of ResourceSlot, plugin data first. The value
    // starts empty, and the new slot's position is the count before the call: the third slot
    // defined gets position 2.
    m_resourceSlots.push_back(ResourceSlot{nPluginData, strName, strClass, std::string()});
}
