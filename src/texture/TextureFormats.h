// TextureFormats.h: the tables that turn a decoded image and the load settings into what
// OpenGL is given (pixel format and type, internal format), and the size rules behind the
// texture memory total. Pure functions: no OpenGL call is made here.
#pragma once

// The stand-in first: it defines APIENTRY before GL's header would.
#include "platform/win32/Win32Types.h"

#include <GL/gl.h>

namespace UtilGL::Texturing {

// How the decoder's rows are handed to OpenGL.
struct PixelLayout {
    GLenum format;
    GLenum type;
    bool hasAlpha;
};

// False for a bit depth the upload cannot take (only 8, 16, 24 and 32 are).
bool GetPixelLayout(unsigned nImageBPP, PixelLayout* pOut);

// The compression extensions the driver offers.
struct CompressionSupport {
    bool arb;   // GL_ARB_texture_compression
    bool s3tc;  // GL_EXT_texture_compression_s3tc
};

struct InternalFormat {
    GLint format;
    bool compressed;
};

// Settings bpp outside 8, 16 and 32 count as 32, the default.
int EffectiveBPP(int nSettingsBPP);

InternalFormat ChooseInternalFormat(int nSettingsBPP, bool bAlpha, bool bCompress, CompressionSupport support);

// Mipmap levels down to 1 x 1 of the larger side; used for the log and the compression
// count only (whoever builds the levels counts them itself).
unsigned CountMipmapLevels(int nWidth, int nHeight);

// Bytes an uncompressed texture accounts for; a mipmap chain adds a third.
unsigned UncompressedSize(int nSettingsBPP, int nWidth, int nHeight, bool bMipmaps);

// The share of the uncompressed size that compression left, in percent (0 for size 0).
unsigned CompressionPercent(unsigned nCompressed, unsigned nUncompressed);

}  // namespace UtilGL::Texturing
