// FBORegistry.h: UtilGL::FBO, the frame buffer objects of the render context by handle.
//
// Handles are small integers shared by the host and plugin libraries (the registry lives in
// CUtilGL). They count up from 1 and are never reused within one render context; 0 means
// failure, or the window's own frame buffer. Every render context creation resets it.
#pragma once

#include "gl/ContextObjects.h"

namespace UtilGL::FBO {

// The new handle, or 0 when an OpenGL object could not be made.
int Create(int nWidth, int nHeight, int nColorRBOBits, int nDepthRBOBits, int nStencilRBOBits);
// Handle 0 returns to the window. False for an unknown handle, and when the frame buffer is
// incomplete (it stays bound: the result only reports it).
bool Bind(int nHandle, UtilGL::Texturing::CTexture2D* pTexture);
// Deleting the bound one first returns rendering to the window.
bool Delete(int nHandle);
// The status of the bound frame buffer; the handle only names it in the warning.
bool CheckStatus(int nHandle);
// The object behind a handle, or null.
CFBO* Find(int nHandle);
int GetBoundHandle();

}  // namespace UtilGL::FBO

// Deletes every frame buffer object and starts the handles at 1 again.
bool ResetFBOs();
