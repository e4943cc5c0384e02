// CommandEffect.cpp: commands as state changes.
#include "effects/CommandEffect.h"

#include <sstream>

#include "vars/Vars.h"

namespace OrbEffects {

// Gives an effect two routes from command text to its state. ExecuteCommand parses and queues what
// it accepts, and the next PrepareFrame applies the queue in order; when time moves back, the
// queue is dropped and GetCommands() is replayed up to the new time. On failure *pOut is left as
// it was.
bool ParseTextCommand(const std::string& strText, TextCommand* pOut) {
    std::istringstream words(strText);
    TextCommand command;
    if (!(words >> command.verb)) {
        return false;
    }
    std::string word;
    while (words >> word) {
        float value = 0.0f;
        if (!OrbVars::ParseNumber(word, &value)) {
            return false;
        }
        command.args.push_back(value);
    }
    *pOut = command;
    return true;
}

bool CCommandEffect::ExecuteCommand(const std::string& strCommand) {
    TextCommand command;
    if (!ParseTextCommand(strCommand, &command) || !Accepts(command)) {
        return false;
    }
    m_pending.push_back(command);
    return true;
}

bool CCommandEffect::PrepareFrame(CDemo*, float fEffectTime, float) {
    // Strictly less, so a frame at an unchanged time does not trigger a replay.
    if (fEffectTime < m_fLastTime) {
        ResetState();
        for (const EffectCommand& entry : GetCommands()) {
            TextCommand command;
            if (entry.fTime <= fEffectTime && ParseTextCommand(entry.strText, &command) && Accepts(command)) {
                Apply(command, entry.fTime);
            }
        }
    } else {
        for (const TextCommand& command : m_pending) {
            Apply(command, fEffectTime);
        }
    }
    m_pending.clear();
    m_fLastTime = fEffectTime;
    return true;
}

void CCommandEffect::RestartCommands() {
    m_pending.clear();
    // Far below real effect times, so the first frame afterwards applies the queue instead of
    // replaying.
    m_fLastTime = -1.0e30f;
}

}  // namespace OrbEffects
