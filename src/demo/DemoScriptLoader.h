// DemoScriptLoader.h: CDemoScriptLoader, the reader behind CDemo::LoadScript.
//
// It holds what only lives while the script is read: the script's text (read whole from its
// stream, so that the parser's every move is a memory operation, not a file seek), the main
// parser on it, and the memory stream and block parser that read one of its blocks at a
// time. Its destructor detaches both parsers and releases both streams,
// so every exit path leaves nothing behind; objects already created are released by the
// step that made them.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "demo/ScriptDiagnosis.h"
#include "io/InputMemory.h"
#include "script/ScriptParser.h"

class CDemo;
class CEffect;
class CInput;
class CResource;

class CDemoScriptLoader {
public:
    CDemoScriptLoader(CDemo& demo, const std::string& strScriptFile);
    ~CDemoScriptLoader();
    CDemoScriptLoader(const CDemoScriptLoader&) = delete;
    CDemoScriptLoader& operator=(const CDemoScriptLoader&) = delete;

    // The script file through OpenInput, or a stream already open.
    bool Load(const std::string& strArchive);
    bool LoadFrom(CInput& script);

private:
    bool ReadScriptText(CInput& script);
    std::string_view ScriptText() const;
    bool ReadSettings();
    bool ReadHiddenLayers();
    bool ReadResources();
    bool ReadResource(unsigned int uNumber, int nKeyOffset);
    bool ReadEffects();
    bool ReadEffect(int nNumber, int nKeyOffset);
    // The plugin's effect of that class, or null with the entry's error shown.
    CEffect* NewEffect(const std::string& strName, const std::string& strClass, int nKeyOffset);
    // The script for the messages that say what is wrong and where.
    ScriptView View() const { return ScriptView{m_strScriptFile, ScriptText()}; }
    // Offset in the script of the block just read by the main parser.
    int BlockStart() const;

    bool ReadBlockAfterCursor(CScriptParser& parser, std::string* pBlock);
    // Points the block parser at the block the main parser has just read.
    void OpenBlock();
    void CloseBlock();
    // A field of an entry, anywhere on the line of the entry's key.
    bool ReadEntryString(CScriptParser& parser, int nKeyOffset, const char* szEntryKey, const char* szField,
                         std::string* pValue);
    // Entries are one per line: another key of the same kind on the line is rejected, since
    // its fields could not be told apart from this entry's.
    bool LineHoldsAnotherEntry(CScriptParser& parser, int nKeyOffset, const char* szKey);
    // The next entry is searched after this entry's key, wherever its fields stood.
    void MovePastEntryKey(CScriptParser& parser, int nKeyOffset, const char* szKey);

    void DeleteEffects();
    void DeleteResources();

    CDemo& m_demo;
    std::string m_strScriptFile;
    std::unique_ptr<char[]> m_pScriptText;
    int m_nScriptLength = 0;
    CInputMemory m_scriptInput;
    CScriptParser m_mainParser;
    std::string m_strBlock;  // the block being read; one buffer serves every block
    int m_nResourcesStart = 0;  // where the "#Resources" block's text begins in the script
    CInputMemory m_blockInput;
    CScriptParser m_blockParser;
};
