// ShadowMapping.cpp: creation and release of the shadow-mapping targets.
#include "texture/ShadowMapping.h"

#include <new>

#include "log/Logger.h"
#include "texture/FBORegistry.h"
#include "texture/RenderContextData.h"
#include "texture/Texture2D.h"
#include "texture/TextureDepth.h"

using UtilGL::Texturing::CTexture2D;
using UtilGL::Texturing::CTextureDepth;

namespace {

// Builds and releases the set of shadow-mapping targets kept in the object that ShadowData()
// returns. InitShadowMapping drops any earlier set, checks the extensions, then creates the
// textures and after them the frame buffer objects; each failure past the support check leaves
// through FailSetUp, which clears the whole set. FreeShadowMapping does the same clearing and is
// registered as a handler by a static object at start-up.
bool IsShadowMappingSupported()
{
    const CGLExtensions& ext = GLExtensionTable();
    return ext.GL_ARB_shadow && ext.GL_EXT_framebuffer_object;
}

// Deleting null does nothing, so this works on a half-built set, and the reset pointers let it run
// again without a double delete.
void DeleteTextures(ShadowMapObjects& shadows)
{
    delete shadows.depthTexture;
    delete shadows.blurTexture;
    delete shadows.accumTexture;
    shadows.depthTexture = nullptr;
    shadows.blurTexture = nullptr;
    shadows.accumTexture = nullptr;
}

void DeleteFBOs(ShadowMapObjects& shadows)
{
    // Zero handles are passed to Delete() too, for instance when a texture failed before any frame
    // buffer object was made. The loop goes over addresses so that each handle can be zeroed in
    // place.
    for (int* pHandle : {&shadows.depthFBO, &shadows.blurFBO, &shadows.accumFBO}) {
        UtilGL::FBO::Delete(*pHandle);
        *pHandle = 0;
    }
}

// One failure: indentation back, one error line, nothing left behind.
bool FailSetUp(ShadowMapObjects& shadows, const char* szError)
{
    // Undoes the Indent(2) of InitShadowMapping, so FailSetUp may be called only after that
    // indent.
    CLogger::Instance().Unindent(2);
    CLogger::Instance().Write("%s", szError);
    DeleteTextures(shadows);
    DeleteFBOs(shadows);
    return false;
}

}  // namespace

bool InitShadowMapping(int nDepthWidth, int nDepthHeight, int nWidth, int nHeight, int nColorBits, int nDepthBits)
{
    ShadowMapObjects& shadows = ShadowData();
    CLogger& log = CLogger::Instance();
    // A second set-up replaces the whole earlier set, frame buffer objects included.
    DeleteTextures(shadows);
    DeleteFBOs(shadows);

    log.Write("\n\nInitializing shadow mapping support:");
    // The earlier set is already gone here, so this return also leaves null pointers and zero
    // handles.
    if (!IsShadowMappingSupported()) {
        log.Write("  No shadow mapping supported.");
        return false;
    }
    log.Indent(2);

    // All three are allocated before any is tested. A null one is caught just before its first use
    // below and reported like a failed creation.
    shadows.depthTexture = new (std::nothrow) CTextureDepth;
    shadows.blurTexture = new (std::nothrow) CTexture2D;
    shadows.accumTexture = new (std::nothrow) CTexture2D;
    static const char kDepthError[] = "\nERROR - UtilGL::Texturing::CTextureDepth::Create() failed!";
    static const char kFlatError[] = "\nERROR - UtilGL::Texturing::CTexture2D::LoadFlat() failed!";
    static const char kFBOError[] = "\nERROR - UtilGL::FBO::Create() failed!";
    if (!shadows.depthTexture || !shadows.depthTexture->Create(nDepthWidth, nDepthHeight, nDepthBits))
        return FailSetUp(shadows, kDepthError);

    const float kBlack[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // Null settings mean the TextureLoadSettings defaults. LoadFlat() returns false for a width or
    // height of zero or less, which ends the set-up here.
    if (!shadows.blurTexture || !shadows.blurTexture->LoadFlat(nWidth, nHeight, kBlack, false, false, nullptr))
        return FailSetUp(shadows, kFlatError);
    if (!shadows.accumTexture || !shadows.accumTexture->LoadFlat(nWidth, nHeight, kBlack, false, false, nullptr))
        return FailSetUp(shadows, kFlatError);

    // This one asks for colour bits and no depth bits; the two below ask for the reverse.
    shadows.depthFBO = UtilGL::FBO::Create(nDepthWidth, nDepthHeight, nColorBits, 0, 0);
    if (shadows.depthFBO == 0)
        return FailSetUp(shadows, kFBOError);
    shadows.blurFBO = UtilGL::FBO::Create(nWidth, nHeight, 0, nDepthBits, 0);
    if (shadows.blurFBO == 0)
        return FailSetUp(shadows, kFBOError);
    shadows.accumFBO = UtilGL::FBO::Create(nWidth, nHeight, 0, nDepthBits, 0);
    if (shadows.accumFBO == 0)
        return FailSetUp(shadows, kFBOError);

    log.Unindent(2);
    log.Write("\nShadow mapping support initialized succesfully (internal handles: depth=%u, blur=%u, accum=%u).\n",
              shadows.depthFBO, shadows.blurFBO, shadows.accumFBO);
    return true;
}

bool FreeShadowMapping()
{
    if (!IsShadowMappingSupported())
        return false;
    ShadowMapObjects& shadows = ShadowData();
    DeleteTextures(shadows);
    DeleteFBOs(shadows);
    return true;
}

namespace {

// Deleting the render context releases the targets it held.
const struct LendTheRelease {
    // Runs during static initialisation, before any render context is needed: it only stores the
    // function's address.
    LendTheRelease() { GetContextObjectHandlers().freeShadowMapping = &FreeShadowMapping; }
} kLendTheRelease;

}  // namespace
