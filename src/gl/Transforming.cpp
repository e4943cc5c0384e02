// Transforming.cpp: the four OpenGL matrices loaded from CMatrix values, and Unproject.
#include "gl/Transforming.h"

#include "gl/UtilGL.h"

#include <GL/glu.h>

namespace UtilGL::Transforming {
namespace {

// glLoadMatrixf reads its sixteen values column by column, so the transpose is sent. The temporary
// lives until the call returns.
void Upload(GLenum mode, const CMatrix& matrix) {
    glMatrixMode(mode);
    glLoadMatrixf(matrix.Transposed().m);
}

} // namespace

bool SetMatrix(int nType, const CMatrix& matrix) {
    CUtilGL& gl = *CUtilGL::Instance();
    switch (nType) {
    case MATRIX_WORLD:
    case MATRIX_VIEW:
        (nType == MATRIX_WORLD ? gl.world : gl.view) = matrix;
        // The world matrix is applied to a point first, then the view. The factor not being set
        // keeps its stored value.
        Upload(GL_MODELVIEW, gl.view * gl.world);
        return true;
    case MATRIX_PROJECTION:
        Upload(GL_PROJECTION, matrix);
        return true;
    case MATRIX_TEXTURE:
        Upload(GL_TEXTURE, matrix);
        return true;
    default:
        return false;
    }
}

bool ClearMatrix(int nType) {
    switch (nType) {
    case MATRIX_WORLD:
    case MATRIX_VIEW:
        // Goes through SetMatrix so that the other factor stays in the modelview.
        return SetMatrix(nType, CMatrix());
    case MATRIX_PROJECTION:
    case MATRIX_TEXTURE:
        // These two have no stored copy to keep in step, so OpenGL is set directly.
        glMatrixMode(nType == MATRIX_PROJECTION ? GL_PROJECTION : GL_TEXTURE);
        glLoadIdentity();
        return true;
    default:
        return false;
    }
}

bool Unproject(CVector3& v) {
    GLdouble modelview[16], projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    const double winX = viewport[0] + static_cast<double>(v.x) * viewport[2];
    // Window coordinates count from the bottom, hence the flip: in an 800 by 600 viewport at the
    // origin, (0.25, 0.25) becomes (200, 450).
    const double winY = viewport[1] + viewport[3] - static_cast<double>(v.y) * viewport[3];
    GLdouble x = 0, y = 0, z = 0;
    // A singular matrix leaves the outputs as they are; the caller gets the zero point.
    gluUnProject(winX, winY, v.z, modelview, projection, viewport, &x, &y, &z);
    v = CVector3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
    return true;
}

} // namespace UtilGL::Transforming
