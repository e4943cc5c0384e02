// RenderContext.h: UtilGL::RenderContext, the one OpenGL rendering context of the process.
//
// Create builds it on a hidden dummy window before any window exists, so that the driver
// can be asked what it offers (texts, extensions, multisampling modes, texture units) and
// the state cache loaded; every CWindowGL then sets a matching pixel format on its device
// context and makes the same context current. No context is current after Create.
#pragma once

#include "gl/GLExtensions.h"
#include "platform/win32/Wgl.h"

#include <string>

namespace UtilGL::RenderContext {

bool Create(unsigned nColorBits, unsigned nDepthBits, unsigned nStencilBits);
bool Delete();
// Chooses and sets the pixel format of a device context from the values of the last Create.
bool SetPixelFormat(HDC hdc);
bool SetDestinationAlphaBits(unsigned nBits);
bool SetMultisampling(int nSamples);
int GetMultisampling();
// False while no context was created; else copies the descriptor of the format in use.
bool GetPixelFormatDescriptor(PIXELFORMATDESCRIPTOR* pDescriptor);
HGLRC GetHGLRC();
std::string GetVendor();
// The renderer's name, kept from the context's creation: no context need be current.
std::string GetRenderer();
int GetMultisamplingModeCount();
// The index-th mode in ascending order of samples; false at or past the end.
bool GetMultisamplingMode(int nIndex, int* pSamples, int* pPixelFormat);
CGLExtensions& GetExtensions();
bool InitExtensions();
int GetTextureUnitCount();

} // namespace UtilGL::RenderContext
