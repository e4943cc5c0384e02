// WindowGLClassData.cpp: CWindowGL::ClassData and its process-wide pointer, apart from the
// window code, so that a plugin library points the pointer at the host's data without
// taking the windows themselves.
#include "gl/WindowGL.h"

#include "platform/win32/Library.h"

namespace {

const char kClassName[] = "Orbelune";

CWindowGL::ClassData g_classData;
CWindowGL::ClassData* g_pClassData = &g_classData;

} // namespace

// The window procedure is set when the class is registered (CWindowGL::RegisterClass).
CWindowGL::ClassData::ClassData() : windowClass{} {
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kClassName;
}

CWindowGL::ClassData* CWindowGL::GetClassData() { return g_pClassData; }

void CWindowGL::SetClassData(ClassData* pClassData) { g_pClassData = pClassData ? pClassData : &g_classData; }
