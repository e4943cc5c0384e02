// Vars.h: the variable classes of the shipped plugins, one per kind of value an effect
// exposes to the demo script.
//
// In a "#Var" entry the value follows the entry's "#Class", on the same line, after the key
// "#Value" and the separator "=":
//
//   class        value syntax                               example
//   "Number"     a decimal number                           #Value = 2.5
//   "Bool"       true or false (any letter case)            #Value = true
//   "String"     text in double quotes (may span lines)     #Value = "hello"
//   "Color"      (red, green, blue, alpha), each 0..1       #Value = (1, 0.5, 0, 1)
//   "Vector"     (x, y) or (x, y, z); z defaults to 0       #Value = (0.5, 0.25)
//   "Keyframes"  { [mode] (time, value) (time, value) ... } #Value = { smooth (0, 0) (4, 90) }
//
// Keyframes hold pairs of effect time (seconds after the effect's begin) and value, in
// ascending order of time; the block may span lines. The optional mode word says how
// values between two keys are found: "linear" (the default), "step" (the earlier key's
// value until the next key) or "smooth" (eased in and out at every key). Before the first
// key the value is the first key's, after the last key the last key's.
//
// A variable the script does not set keeps the default its effect gave it. A value that
// does not read fails the variable's parse, and with it the effect's (the host logs which).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "script/Var.h"

namespace OrbVars {

class CVarNumber final : public CVar {
public:
    explicit CVarNumber(float fDefault = 0.0f) : m_fValue(fDefault) {}
    std::string GetClassName() const override { return "Number"; }
    bool Parse(CScriptParser* pParser) override;
    float Get() const { return m_fValue; }

private:
    float m_fValue;
};

class CVarBool final : public CVar {
public:
    explicit CVarBool(bool bDefault = false) : m_bValue(bDefault) {}
    std::string GetClassName() const override { return "Bool"; }
    bool Parse(CScriptParser* pParser) override;
    bool Get() const { return m_bValue; }

private:
    bool m_bValue;
};

class CVarString final : public CVar {
public:
    explicit CVarString(std::string strDefault = std::string()) : m_strValue(std::move(strDefault)) {}
    std::string GetClassName() const override { return "String"; }
    bool Parse(CScriptParser* pParser) override;
    const std::string& Get() const { return m_strValue; }

private:
    std::string m_strValue;
};

struct Color {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
    const float* Data() const { return &r; }
};

class CVarColor final : public CVar {
public:
    explicit CVarColor(Color defaultColor = Color()) : m_value(defaultColor) {}
    std::string GetClassName() const override { return "Color"; }
    bool Parse(CScriptParser* pParser) override;
    const Color& Get() const { return m_value; }

private:
    Color m_value;
};

struct Vector {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

class CVarVector final : public CVar {
public:
    explicit CVarVector(Vector defaultVector = Vector()) : m_value(defaultVector) {}
    std::string GetClassName() const override { return "Vector"; }
    bool Parse(CScriptParser* pParser) override;
    const Vector& Get() const { return m_value; }

private:
    Vector m_value;
};

class CVarKeyframes final : public CVar {
public:
    enum EInterpolation { Linear, Step, Smooth };
    struct Key {
        float fTime;
        float fValue;
    };

    // Without keys the value is fDefault at every time.
    explicit CVarKeyframes(float fDefault = 0.0f) : m_fDefault(fDefault) {}
    std::string GetClassName() const override { return "Keyframes"; }
    bool Parse(CScriptParser* pParser) override;

    float Evaluate(float fTime) const;
    const std::vector<Key>& GetKeys() const { return m_keys; }
    EInterpolation GetInterpolation() const { return m_interpolation; }

    // The text between the braces; false (and nothing changed) when it does not read.
    bool SetFromText(std::string_view strText);

private:
    float m_fDefault;
    EInterpolation m_interpolation = Linear;
    std::vector<Key> m_keys;
};

// Reads a decimal number the same way whatever the process locale is; false unless the
// whole text (blanks around it aside) is one number.
bool ParseNumber(std::string_view strText, float* pOut);

}  // namespace OrbVars
