// FBORegistry.cpp: frame buffer object handles of the render context.
#include "texture/FBORegistry.h"

#include <new>

#include "log/Logger.h"
#include "texture/FBO.h"
#include "gl/WindowGL.h"
#include "texture/RenderContextData.h"

namespace UtilGL::FBO {

namespace {

bool HasFramebufferObjects()
{
    return GLExtensionTable().GL_EXT_framebuffer_object != 0;
}

// Back to the window's frame buffer and size; its status is only reported.
void BindWindowFramebuffer()
{
    if (HasFramebufferObjects()) {
        GLExtensionTable().glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        CheckStatus(0);
    }
    CWindowGL::SetRenderSize(0, 0);
}

}  // namespace

int Create(int nWidth, int nHeight, int nColorRBOBits, int nDepthRBOBits, int nStencilRBOBits)
{
    // Without the extension its entry points are not resolved: a caller that did not check
    // the flag gets a failure, not a call through a null pointer.
    if (!HasFramebufferObjects())
        return 0;
    CFBO* pObject = new (std::nothrow) CFBO(nWidth, nHeight, nColorRBOBits, nDepthRBOBits, nStencilRBOBits);
    if (!pObject)
        return 0;
    if (!pObject->IsValid()) {
        pObject->Destroy();
        delete pObject;
        return 0;
    }
    FBORegistry& registry = FBOData();
    const int nHandle = registry.nextHandle++;
    registry.objects.emplace(nHandle, pObject);
    return nHandle;
}

bool Bind(int nHandle, UtilGL::Texturing::CTexture2D* pTexture)
{
    FBORegistry& registry = FBOData();
    if (nHandle == 0) {
        BindWindowFramebuffer();
        registry.boundHandle = 0;
        return true;
    }
    CFBO* pObject = Find(nHandle);
    if (!pObject || !pObject->Bind(pTexture))
        return false;
    registry.boundHandle = nHandle;
    return CheckStatus(nHandle);
}

bool Delete(int nHandle)
{
    FBORegistry& registry = FBOData();
    const auto found = registry.objects.find(nHandle);
    if (found == registry.objects.end())
        return false;
    if (registry.boundHandle == nHandle)
        Bind(0, nullptr);
    found->second->Destroy();
    delete found->second;
    registry.objects.erase(found);
    return true;
}

bool CheckStatus(int nHandle)
{
    const GLenum status = GLExtensionTable().glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
    if (status == GL_FRAMEBUFFER_COMPLETE_EXT)
        return true;
    if (status == GL_FRAMEBUFFER_UNSUPPORTED_EXT)
        CLogger::Instance().Write("\nWARNING - FBO %u not complete: GL_FRAMEBUFFER_UNSUPPORTED_EXT status.", nHandle);
    else
        CLogger::Instance().Write("\nWARNING - FBO %u not complete: unknown error status.", nHandle);
    return false;
}

CFBO* Find(int nHandle)
{
    FBORegistry& registry = FBOData();
    const auto found = registry.objects.find(nHandle);
    return found == registry.objects.end() ? nullptr : found->second;
}

int GetBoundHandle()
{
    return FBOData().boundHandle;
}

}  // namespace UtilGL::FBO

bool ResetFBOs()
{
    UtilGL::FBO::FBORegistry& registry = FBOData();
    for (auto& entry : registry.objects) {
        entry.second->Destroy();
        delete entry.second;
    }
    registry.handleQueue.clear();
    registry.objects.clear();
    registry.nextHandle = 1;
    if (UtilGL::FBO::HasFramebufferObjects() && registry.boundHandle != 0)
        UtilGL::FBO::BindWindowFramebuffer();
    registry.boundHandle = 0;
    return true;
}

namespace {

// At process exit the render context is gone: the objects are freed without OpenGL calls.
void DiscardFBOs(UtilGL::FBO::FBORegistry& registry)
{
    for (auto& entry : registry.objects)
        delete entry.second;
    registry.objects.clear();
}

// Every render context creation starts the handles again; the registry's end frees what
// is left.
const struct LendTheResets {
    LendTheResets()
    {
        ContextObjectHandlers& handlers = GetContextObjectHandlers();
        handlers.resetFBOs = &ResetFBOs;
        handlers.discardFBOs = &DiscardFBOs;
    }
} kLendTheResets;

}  // namespace
