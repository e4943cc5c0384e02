// TextureUnit.cpp: selection of the active texture unit.
#include "texture/TextureUnit.h"

#include "gl/UtilGL.h"

namespace UtilGL::Texturing {

bool SetActiveTextureUnit(int nUnit)
{
    CUtilGL* pUtilGL = CUtilGL::Instance();
    const CGLExtensions& ext = pUtilGL->extensions;
    // The extension is tested before its function pointer is used below.
    if (nUnit < 0 || !ext.GL_ARB_multitexture)
        return false;
    // Stays 1 if the query writes nothing, which still admits unit 0.
    GLint nUnits = 1;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &nUnits);
    if (nUnit >= nUnits)
        return false;
    // The unit enums are consecutive, so unit 2 is GL_TEXTURE0_ARB + 2.
    ext.glActiveTextureARB(GL_TEXTURE0_ARB + static_cast<GLenum>(nUnit));
    pUtilGL->activeTextureUnit = nUnit;
    return true;
}

int GetActiveTextureUnit()
{
    return CUtilGL::Instance()->activeTextureUnit;
}

void SetActiveTextureUnitRecord(int nUnit)
{
    CUtilGL::Instance()->activeTextureUnit = nUnit;
}

}  // namespace UtilGL::Texturing
