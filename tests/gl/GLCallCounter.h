// GLCallCounter.h: the counting seam of the gl suites. The test executable is linked with
// -Wl,--wrap for the GL calls below, so every call the layer makes is recorded here and
// then passed on to the real driver.
#pragma once

#include <string>
#include <vector>

struct GLCall {
    std::string name;
    std::vector<double> args;
    bool operator==(const GLCall& other) const { return name == other.name && args == other.args; }
};

void ResetGLCalls();
const std::vector<GLCall>& GLCalls();
int CountGLCalls(const std::string& name);
