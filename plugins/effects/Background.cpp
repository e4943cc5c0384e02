// Background.cpp: the gradient.
#include "effects/Background.h"

// The stand-in defines APIENTRY before GL's header would.
#include "platform/win32/Win32Types.h"
#include <GL/gl.h>

#include "effects/EffectKit.h"
#include "gl/States.h"

namespace OrbEffects {

using namespace GLUtil::States;

// Draws one quad shaded between two colours behind everything that follows. The vars hold the
// starting colours, while m_top and m_bottom hold the current ones: ResetState copies the first
// into the second, Apply overwrites one of them, and DoFrame reads only the current pair.
CBackground::CBackground() {
    DefineVar("Top", &m_varTop);
    DefineVar("Bottom", &m_varBottom);
    ResetState();
}

bool CBackground::LoadData(const ResourceList&) {
    RestartCommands();
    ResetState();
    return true;
}

bool CBackground::Free() {
    RestartCommands();
    return true;
}

void CBackground::ResetState() {
    m_top = m_varTop.Get();
    m_bottom = m_varBottom.Get();
}

// Apply reads args[0] to args[2] without a check and takes any verb but "top" as the bottom end,
// so it relies on this test. A fourth argument is optional.
bool CBackground::Accepts(const TextCommand& command) const {
    return (command.verb == "top" || command.verb == "bottom") && (command.args.size() == 3 || command.args.size() == 4);
}

void CBackground::Apply(const TextCommand& command, float) {
    OrbVars::Color colour{command.args[0], command.args[1], command.args[2],
                          command.args.size() > 3 ? command.args[3] : 1.0f};
    (command.verb == "top" ? m_top : m_bottom) = colour;
}

bool CBackground::DoFrame(CDemo*, float, float) {
    Set(ZBUFFERWRITE, 1);  // a depth clear honours the depth mask
    glClearColor(m_bottom.r, m_bottom.g, m_bottom.b, m_bottom.a);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    UseScreenSpace();
    Set(LIGHTING, 0);
    // With the depth test off the quad writes no depth, so the buffer keeps the cleared 1.0 and
    // later layers are not hidden.
    Set(ZBUFFER, 0);
    Set(BLENDING, 0);
    Set(CULLING, 0);
    Set(TEXTURE2D, 0);
    Set(SHADEMODEL, 1);
    glBegin(GL_QUADS);
    // A colour stays current until the next one is set, so the corners at y 0 get the top colour
    // and both at y 1 the bottom one.
    SetColor(m_top.r, m_top.g, m_top.b, m_top.a);
    glVertex3f(0, 0, 0);
    SetColor(m_bottom.r, m_bottom.g, m_bottom.b, m_bottom.a);
    glVertex3f(0, 1, 0);
    glVertex3f(1, 1, 0);
    SetColor(m_top.r, m_top.g, m_top.b, m_top.a);
    glVertex3f(1, 0, 0);
    glEnd();
    Set(ZBUFFER, 1);
    return true;
}

}  // namespace OrbEffects
