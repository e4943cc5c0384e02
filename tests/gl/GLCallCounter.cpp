// GLCallCounter.cpp: the wrapped GL calls, recorded and passed on to the driver.
#include "GLCallCounter.h"

#include "platform/win32/Wgl.h"

#include <GL/gl.h>

namespace {
// One list holds the calls of the whole process in the order they were made. Nothing clears it
// between tests, so a test calls ResetGLCalls() just before the calls it wants to see.
std::vector<GLCall> g_calls;
// Enums and floats both convert to double without loss, which lets tests compare arguments with
// ==.
void Record(const char* name, std::vector<double> args) { g_calls.push_back({name, std::move(args)}); }
} // namespace

void ResetGLCalls() { g_calls.clear(); }
// The reference is to the live list: later GL calls append to it and ResetGLCalls() empties it.
const std::vector<GLCall>& GLCalls() { return g_calls; }
int CountGLCalls(const std::string& name) {
    int count = 0;
    for (const GLCall& call : g_calls)
        count += call.name == name;
    return count;
}

// Visible: the driver's own libraries see the wrapped names too.
#pragma GCC visibility push(default)
extern "C" {
// With --wrap=glEnable the linker sends calls of glEnable to __wrap_glEnable and resolves
// __real_glEnable to the driver's function. A further wrapped call therefore needs both functions
// here and its own linker option.
void __real_glEnable(GLenum cap);
void __real_glDisable(GLenum cap);
void __real_glBlendFunc(GLenum src, GLenum dst);
void __real_glDepthFunc(GLenum func);
void __real_glCullFace(GLenum mode);
void __real_glTexGeni(GLenum coord, GLenum name, GLint param);
void __real_glColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a);
void __real_glLoadMatrixf(const GLfloat* m);
BOOL __real_wglMakeCurrent(HDC hdc, HGLRC hglrc);

void __wrap_glEnable(GLenum cap) {
    Record("glEnable", {double(cap)});
    __real_glEnable(cap);
}
void __wrap_glDisable(GLenum cap) {
    Record("glDisable", {double(cap)});
    __real_glDisable(cap);
}
void __wrap_glBlendFunc(GLenum src, GLenum dst) {
    Record("glBlendFunc", {double(src), double(dst)});
    __real_glBlendFunc(src, dst);
}
void __wrap_glDepthFunc(GLenum func) {
    Record("glDepthFunc", {double(func)});
    __real_glDepthFunc(func);
}
void __wrap_glCullFace(GLenum mode) {
    Record("glCullFace", {double(mode)});
    __real_glCullFace(mode);
}
void __wrap_glTexGeni(GLenum coord, GLenum name, GLint param) {
    Record("glTexGeni", {double(coord), double(name), double(param)});
    __real_glTexGeni(coord, name, param);
}
void __wrap_glColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
    Record("glColor4f", {r, g, b, a});
    __real_glColor4f(r, g, b, a);
}
void __wrap_glLoadMatrixf(const GLfloat* m) {
    // The 16 floats are copied in memory order, so the recorded matrix has the layout that OpenGL
    // was given.
    std::vector<double> args(m, m + 16);
    Record("glLoadMatrixf", args);
    __real_glLoadMatrixf(m);
}
}

extern "C" BOOL __wrap_wglMakeCurrent(HDC hdc, HGLRC hglrc) {
    Record("wglMakeCurrent", {double(reinterpret_cast<uintptr_t>(hdc)), double(reinterpret_cast<uintptr_t>(hglrc))});
    return __real_wglMakeCurrent(hdc, hglrc);
}
#pragma GCC visibility pop
