// UtilGL.cpp: the host's CUtilGL and the process-wide pointer a plugin redirects to it.
#include "gl/UtilGL.h"

namespace {

// A plain global, and the pointer constant-initialised to it: Instance() is one load on
// the state cache's hot path, with no guard of a function-local static.
CUtilGL g_utilGL;

} // namespace

CUtilGL* CUtilGL::s_pInstance = &g_utilGL;

void CUtilGL::SetInstance(CUtilGL* pUtilGL) { s_pInstance = pUtilGL ? pUtilGL : &g_utilGL; }

CUtilGL::CUtilGL() : extensions(GetGLExtensionTable()) {}
