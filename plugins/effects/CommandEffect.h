// CommandEffect.h: the base of effects whose timed commands change a state (colours,
// flashes). A command is a verb and numbers: "flash 1 0.5 0 1".
//
// The state is the effect's own to rebuild: when the demo time goes back (a looping demo
// starts its next pass, an author scrubs), the effect resets to its variables' values and
// applies its own commands up to the new time, each at its own time, instead of relying on
// which commands the host replays. Commands the host executes are applied in the next
// PrepareFrame, stamped with that frame's effect time.
#pragma once

#include <string>
#include <vector>

#include "script/Effect.h"

namespace OrbEffects {

struct TextCommand {
    std::string verb;
    std::vector<float> args;
};

// "verb n n n": false when the text has no verb or a number does not read.
bool ParseTextCommand(const std::string& strText, TextCommand* pOut);

class CCommandEffect : public CEffect {
public:
    bool ExecuteCommand(const std::string& strCommand) override;
    bool PrepareFrame(CDemo* pDemo, float fEffectTime, float fDemoTime) override;

protected:
    // The state as the variables set it, before any command.
    virtual void ResetState() = 0;
    // Whether the effect knows the command (verb and number of arguments).
    virtual bool Accepts(const TextCommand& command) const = 0;
    virtual void Apply(const TextCommand& command, float fStamp) = 0;

    // Clears the pending commands and the time seen, for LoadData and Free.
    void RestartCommands();

private:
    std::vector<TextCommand> m_pending;
    float m_fLastTime = -1.0e30f;
};

}  // namespace OrbEffects
