// Rendering.cpp: screen-aligned quads in viewport fractions, textured or plain, rotated at the
// window's aspect.
#include "texture/Rendering.h"

#include <cmath>

#include "gl/Matrix.h"
#include "gl/States.h"
#include "gl/Transforming.h"
#include "gl/WindowGL.h"
#include "texture/Texture.h"

namespace UtilGL::Rendering {
namespace {

// Draws coloured or textured quads placed in viewport fractions. DrawCenteredQuad turns a centre
// into a top-left corner and hands over to DrawQuad, which rotates the corners if asked,
// unprojects them for the current matrices, sets the render states and sends the quad in immediate
// mode. It needs a current OpenGL context and leaves changed states behind.
float ActiveWindowAspect() {
    CWindowGL* window = CWindowGL::GetClassData()->activeWindow;
    return window ? window->GetAspect() : 1.0f;
}

} // namespace

void UseSurfaceTexture(CTexture* pTexture) {
    using namespace GLUtil::States;
    if (pTexture) {
        Set(TEXTURE2D, 1);
        pTexture->Bind();
        // The environment mode belongs to the texture unit, not to the texture, so it is set again
        // at each use.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    } else {
        Set(TEXTURE2D, 0);
    }
}

bool DrawQuad(CTexture* pTexture, float fX, float fY, float fWidth, float fHeight, float fAngle,
              const float* pColor, unsigned nSrcBlend, unsigned nDstBlend) {
    using namespace GLUtil::States;
    // Top-left, bottom-left, bottom-right, top-right on screen.
    CVector3 corners[4] = {{fX, fY, 0.5f}, {fX, fY + fHeight, 0.5f}, {fX + fWidth, fY + fHeight, 0.5f},
                           {fX + fWidth, fY, 0.5f}};
    // The angle is in degrees; below this size, of either sign, the corners stay exactly as given.
    if (std::fabs(fAngle) >= 0.0001f) {
        // Rotate about the centre in a frame scaled by the aspect, so the quad keeps its
        // shape on a non-square viewport.
        const float cx = fX + fWidth * 0.5f, cy = fY + fHeight * 0.5f;
        CMatrix m;
        m.Translate(-cx, -cy, 0.0f);
        m.Rotate(fAngle);
        m.Scale(1.0f, ActiveWindowAspect(), 1.0f);
        m.Translate(cx, cy, 0.0f);
        for (CVector3& corner : corners)
            m.TransformPoint(corner);
    }
    // This comes after the rotation, which works on viewport fractions; from here the corners are
    // points for glVertex3f.
    for (CVector3& corner : corners)
        UtilGL::Transforming::Unproject(corner);

    Set(LIGHTING, 0);
    Set(ZBUFFER, 0);
    UseSurfaceTexture(pTexture);
    const bool opaque = (nSrcBlend == 1 && nDstBlend == 0) || (nSrcBlend == 0 && nDstBlend == 1);
    if (opaque) {
        // The blend codes are not set here, as they have no effect while blending is off.
        Set(BLENDING, 0);
    } else {
        Set(BLENDING, 1);
        Set(SRCBLEND, nSrcBlend);
        Set(DSTBLEND, nDstBlend);
    }
    static const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const float* color = pColor ? pColor : kWhite;
    SetColor(color[0], color[1], color[2], color[3]);

    // Same order as the corners: v is 1 at the top, since OpenGL puts the first row of an image at
    // v = 0.
    static const float kTexCoords[4][2] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
    glBegin(GL_QUADS);
    for (int i = 0; i < 4; ++i) {
        if (pTexture)
            glTexCoord2f(kTexCoords[i][0], kTexCoords[i][1]);
        glVertex3f(corners[i].x, corners[i].y, corners[i].z);
    }
    glEnd();

    Set(BLENDING, 0);
    Set(ZBUFFER, 1);
    return true;
}

bool DrawCenteredQuad(CTexture* pTexture, float fCenterX, float fCenterY, float fWidth, float fHeight,
                      float fAngle, const float* pColor, unsigned nSrcBlend, unsigned nDstBlend) {
    // A centre of 0.5, 0.5 with size 0.4 by 0.2 gives the top-left corner 0.3, 0.4.
    return DrawQuad(pTexture, fCenterX - fWidth * 0.5f, fCenterY - fHeight * 0.5f, fWidth, fHeight, fAngle, pColor,
                    nSrcBlend, nDstBlend);
}

} // namespace UtilGL::Rendering
