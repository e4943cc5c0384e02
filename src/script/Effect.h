// Effect.h: CEffect, the base class of every effect, with ResourceSlot and EffectCommand.
//
// An effect runs between a begin and an end time of the demo on one layer, takes resources
// from the demo's resource list, exposes named variables the script sets and receives
// timed text commands. Its class comes from a plugin library; this base owns the data that
// the host reads (timing, layer, name, commands) and reads its block of the demo script
// (Parse). Both the data-member order and the virtual-table order are a binary contract
// with plugin libraries: add nothing between or before them.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "script/PluginObject.h"

class CDemo;
class CResource;
class CScriptParser;
class CVar;

// The demo's resources in script order, handed to effects for reading.
using ResourceList = std::vector<CResource*>;

struct ResourceSlot {
    int nPluginData = 0;      // the plugin's own; the host never reads or writes it
    std::string strName;      // as the script's "#Name" must give it (case-sensitive)
    std::string strClass;     // the resource class the script must name in "#Class"
    std::string strValue;     // the script's "#Value"; empty until the block sets it
};

struct EffectCommand {
    float fTime = 0.0f;       // seconds after the effect's begin time
    std::string strText;
};

class CEffect : public CPluginObject {
public:
    CEffect() = default;

    // Positions 1 to 3 (CPluginObject): destructor, GetClassType, GetClassName.
    ~CEffect() override = default;
    std::string GetClassType() const final { return "Effect"; }

    // Positions 4 and 5: for authoring tools; the player never calls them.
    virtual std::string GetDescription() const { return std::string(); }
    virtual std::string GetCommandSyntax() const { return std::string(); }
    // Position 6: loads the effect's data once the render context is current.
    // False: the effect cannot run and the demo does not start.
    virtual bool LoadData(const ResourceList& resources) = 0;
    // Position 7: releases what LoadData took; the object stays usable for another load.
    virtual bool Free() = 0;
    // Position 8: draws one frame. fEffectTime = fDemoTime - begin time.
    virtual bool DoFrame(CDemo* pDemo, float fEffectTime, float fDemoTime) = 0;
    // Positions 9 and 10: for authoring tools that snapshot and restore an effect while
    // scrubbing; the player never calls them.
    virtual bool SaveState(std::string* pOut) const { return false; }
    virtual bool RestoreState(const std::string& strState) { return false; }
    // Position 11: one of the effect's timed commands fell due. False is logged only.
    virtual bool ExecuteCommand(const std::string& strCommand) { return false; }
    // Positions 12 to 15: the frame calls around DoFrame, in the order the demo makes them
    // (commands, OnEnter, OnLeave, PrepareFrame, DoFrame, FinishFrame).
    virtual bool OnEnter(CDemo* pDemo, float fEffectTime, float fDemoTime) { return true; }
    virtual bool OnLeave(CDemo* pDemo, float fEffectTime, float fDemoTime) { return true; }
    virtual bool PrepareFrame(CDemo* pDemo, float fEffectTime, float fDemoTime) { return true; }
    virtual bool FinishFrame(CDemo* pDemo, float fEffectTime, float fDemoTime) { return true; }

    // Reads "#Begin", "#End", "#Layer" and the "#Resource", "#Var" and "#Command" entries
    // of the effect's block. Stops at the first error with one log line (none for a
    // missing "#Begin", "#End" or "#Layer"); what was set before the error stays.
    bool Parse(CScriptParser* pParser);

    std::string GetName() const { return m_strName; }
    const std::string& GetNameRef() const { return m_strName; }
    void SetName(const std::string& strName) { m_strName = strName; }

    CDemo* GetDemo() const { return m_pDemo; }
    void SetDemo(CDemo* pDemo) { m_pDemo = pDemo; }
    float GetBeginTime() const { return m_fBeginTime; }
    float GetEndTime() const { return m_fEndTime; }
    int GetLayer() const { return m_nLayer; }
    // Also moves an effect while its demo runs: the move is counted (CEffectTimingChanges)
    // and the next frame sees the new timing.
    void SetTiming(float fBeginTime, float fEndTime, int nLayer);

    // The variable of that name (case-sensitive), or null after logging a runtime error.
    CVar* FindVar(const std::string& strName) const;
    // Position of the first slot of that name (case-sensitive), or -1.
    int FindResourceSlot(const std::string& strName) const;
    int GetResourceSlotCount() const { return static_cast<int>(m_resourceSlots.size()); }
    bool GetResourceSlotClass(int nPosition, std::string* pOut) const;
    bool GetResourceSlotValue(int nPosition, std::string* pOut) const;
    bool SetResourceSlotValue(int nPosition, const std::string& strValue);

    // Keeps the list in ascending order of time; equal times stay in the order added. May
    // run during a frame (from ExecuteCommand); the next frame sees the new command.
    void AddCommand(float fTime, std::string strText);
    int GetCommandCount() const { return static_cast<int>(m_commands.size()); }
    bool GetCommand(int nIndex, float* pTime, std::string* pText) const;
    // The command list itself, for the frame loop, which must not copy texts it skips.
    const std::vector<EffectCommand>& GetCommands() const { return m_commands; }
    // The variables the class declared, for messages that name the one meant.
    const std::map<std::string, CVar*>& GetVars() const { return m_vars; }

protected:
    // For the plugin class's constructor. A variable stays owned by the plugin class and
    // must outlive the effect's use of it; a second variable of one name is refused.
    bool DefineVar(const std::string& strName, CVar* pVar);
    // Slots of one name may repeat, but only the first is ever addressed.
    void DefineResourceSlot(const std::string& strName, const std::string& strClass,
                            int nPluginData = 0);

    CDemo* m_pDemo = nullptr;
    // Read by plugin classes; written only through SetTiming once the effect belongs to a
    // demo: the demo keeps a copy of every effect's timing and looks at the effects again
    // only when the count of timing changes SetTiming keeps has moved.
    float m_fBeginTime = 0.0f;
    float m_fEndTime = 0.0f;
    int m_nLayer = 0;
    std::string m_strName;
    std::map<std::string, CVar*> m_vars;
    std::vector<ResourceSlot> m_resourceSlots;
    // Read by plugin classes; added to only through AddCommand once the effect belongs to a
    // demo, which goes by the number of commands to know when what it learnt of them holds.
    std::vector<EffectCommand> m_commands;

private:
    bool ParseResources(CScriptParser* pParser);
    bool ParseVars(CScriptParser* pParser);
    bool ParseCommands(CScriptParser* pParser);
};
