// Var.h: CVar, the base class of an effect's script variables.
//
// A variable's class, value syntax and storage belong to the plugin that declares it; the
// host only checks the class name written in the script and asks the variable to read its
// value. The virtual-table order is part of the binary contract with plugin libraries.
#pragma once

#include <string>

class CScriptParser;

class CVar {
public:
    CVar() = default;
    CVar(const CVar&) = delete;
    CVar& operator=(const CVar&) = delete;

    // Position 1. Variables belong to their effect's plugin class, never to the host.
    virtual ~CVar() = default;
    // Position 2: not used by the host.
    virtual std::string GetClassType() const { return "Var"; }
    // Position 3: the class name the script must name in the entry's "#Class".
    virtual std::string GetClassName() const = 0;
    // Position 4: reads the value. The parser stands on the closing quote of the entry's
    // "#Class"; the next "#Var" is searched from wherever this leaves the cursor.
    virtual bool Parse(CScriptParser* pParser) = 0;
};
