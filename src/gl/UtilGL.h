// UtilGL.h: CUtilGL, the process-wide OpenGL data: the one render context with its pixel
// format, multisampling modes, driver texts, the render state cache, the texturing info,
// the world and view matrices, the frame buffer objects and the shadow-mapping targets.
//
// Reached through CUtilGL::Instance(), a pointer that starts at the host's static object;
// a plugin points its copy at the host's object from its initialisation record, so host and
// plugins share one context's data. The member order is part of that contract. The
// operations on it are in gl/RenderContext.h.
#pragma once

#include <map>
#include <string>

#include "gl/ContextObjects.h"
#include "gl/GLExtensions.h"
#include "gl/Matrix.h"
#include "gl/StateCache.h"
#include "platform/win32/Wgl.h"

class CUtilGL {
public:
    static CUtilGL* Instance() { return s_pInstance; }
    static void SetInstance(CUtilGL* pUtilGL); // null restores the host's object

    CUtilGL();
    CUtilGL(const CUtilGL&) = delete;
    CUtilGL& operator=(const CUtilGL&) = delete;

    CGLExtensions& extensions;
    HGLRC hglrc = nullptr;
    PIXELFORMATDESCRIPTOR pixelFormat{}; // as the driver described the format last set
    int colorBits = 0;                   // requested by the last Create; 0 while no context
    int depthBits = 0;
    int stencilBits = 0;
    int alphaBits = 0;
    std::map<int, int> multisamplingModes; // samples (2..64) -> pixel format index
    int samples = 1;                       // below 2: no multisampling
    std::string vendor;
    std::string renderer;
    std::string version;
    std::string extensionText;
    GLUtil::StateCache states;
    // Texturing info: the texture registries and memory total, and the active unit.
    UtilGL::Texturing::TexturingInfo texturing;
    int activeTextureUnit = 0;
    CMatrix world;
    CMatrix view;
    UtilGL::FBO::FBORegistry fbos;
    ShadowMapObjects shadowMaps;

private:
    static CUtilGL* s_pInstance;
};
