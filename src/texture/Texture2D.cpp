// Texture2D.cpp: image and flat textures: decoding, format choice, device limit, mipmaps,
// anisotropy, compression and the memory each texture accounts for.
#include "texture/Texture2D.h"

#include <GL/glext.h>
#include <GL/glu.h>

#include <algorithm>
#include <memory>
#include <new>
#include <system_error>
#include <thread>

#include "log/Logger.h"
#include "texture/Bitmap.h"
#include "texture/BoxFilter.h"
#include "texture/RenderContextData.h"
#include "texture/TextureFormats.h"
#include "texture/TextureLimits.h"
#include "texture/TextureRegistry.h"

namespace UtilGL::Texturing {

namespace {

CompressionSupport GetCompressionSupport()
{
    const CGLExtensions& ext = GLExtensionTable();
    return {ext.GL_ARB_texture_compression != 0, ext.GL_EXT_texture_compression_s3tc != 0};
}

// Wrap mode of the bound texture.
void ApplyWrap(bool bRepeat)
{
    const GLint mode = bRepeat ? GL_REPEAT : (GLExtensionTable().OpenGL12 ? GL_CLAMP_TO_EDGE : GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, mode);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, mode);
}

void ApplyAnisotropy(const TextureLoadSettings& settings)
{
    const bool offered = GLExtensionTable().GL_EXT_texture_filter_anisotropic && !AnisotropyStallsTheRenderer();
    if (!settings.anisotropic || !offered)
        return;
    GLfloat fMaximum = 1.0f;
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &fMaximum);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, fMaximum);
}

GLint LevelParameter(GLint nLevel, GLenum name)
{
    GLint value = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, nLevel, name, &value);
    return value;
}

// Bytes of the bound texture's levels as the driver stored them; a level it did not
// compress counts at its uncompressed size.
unsigned CompressedLevelsSize(int nBPP, unsigned nLevels)
{
    unsigned nSum = 0;
    for (unsigned nLevel = 0; nLevel < nLevels; ++nLevel) {
        const GLint level = static_cast<GLint>(nLevel);
        if (LevelParameter(level, GL_TEXTURE_COMPRESSED_ARB) == 1) {
            nSum += static_cast<unsigned>(LevelParameter(level, GL_TEXTURE_COMPRESSED_IMAGE_SIZE_ARB));
        } else {
            CLogger::Instance().Write("\n  Failed to compress level %u.", nLevel);
            nSum += UncompressedSize(nBPP, LevelParameter(level, GL_TEXTURE_WIDTH), LevelParameter(level, GL_TEXTURE_HEIGHT),
                                     false);
        }
    }
    return nSum;
}

// The decoder's rows are 4-byte aligned, which is what OpenGL assumes by default; a plugin
// that changed the pixel store for its own uploads must not skew them. Restored on leaving.
class DefaultPixelStore {
public:
    DefaultPixelStore()
    {
        glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
        for (GLenum name : {GL_UNPACK_ROW_LENGTH, GL_UNPACK_SKIP_ROWS, GL_UNPACK_SKIP_PIXELS, GL_PACK_ROW_LENGTH,
                            GL_PACK_SKIP_ROWS, GL_PACK_SKIP_PIXELS})
            glPixelStorei(name, 0);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
    }
    ~DefaultPixelStore() { glPopClientAttrib(); }
    DefaultPixelStore(const DefaultPixelStore&) = delete;
    DefaultPixelStore& operator=(const DefaultPixelStore&) = delete;
};

bool IsPowerOfTwo(int n)
{
    return n > 0 && (n & (n - 1)) == 0;
}

// Who builds the mipmap levels of a texture. GLU does it on the processor and first rescales
// a size that is not a power of two; a driver that can generate them does the same box
// filtering where the data already is. The driver's way is taken only at sizes that are
// powers of two, where GLU would not rescale, so the levels come out the same size. Where
// the renderer itself runs on the processor, its generation renders each level, which costs
// more than the box filter does here; images of whole bytes per component then have their
// levels built here, as GLU builds them, and uploaded one by one.
enum class MipmapBuilder { Processor, Generate, GenerateOnUpload, Glu };

MipmapBuilder ChooseMipmapBuilder(const PixelLayout& layout, int nWidth, int nHeight)
{
    const CGLExtensions& ext = GLExtensionTable();
    if (!IsPowerOfTwo(nWidth) || !IsPowerOfTwo(nHeight))
        return MipmapBuilder::Glu;
    if (layout.type == GL_UNSIGNED_BYTE && RendererRunsOnTheProcessor())
        return MipmapBuilder::Processor;
    if (ext.GL_EXT_framebuffer_object && ext.glGenerateMipmapEXT != nullptr)
        return MipmapBuilder::Generate;
    if (ext.GL_SGIS_generate_mipmap || ext.OpenGL14)
        return MipmapBuilder::GenerateOnUpload;
    return MipmapBuilder::Glu;
}

PixelBytes PixelBytesOf(const PixelLayout& layout)
{
    switch (layout.format) {
    case GL_LUMINANCE: return PixelBytes::Grey;
    case GL_BGR_EXT: return PixelBytes::BGR;
    default: return PixelBytes::BGRA;
    }
}

// Uploads level 0 as given and each level below it as the box filter builds them. The levels
// are built on a second thread while level 0 goes up, since both only read the image (on
// this one where no thread can be had). False when the memory for the levels cannot be had.
bool UploadBoxFilteredLevels(const InternalFormat& internal, const PixelLayout& layout, int nWidth, int nHeight,
                             const void* pPixels)
{
    const PixelBytes above = PixelBytesOf(layout);
    const PixelBytes below = BelowPixelBytes(above);
    std::unique_ptr<unsigned char[]> levels(new (std::nothrow) unsigned char[LevelsBytes(nWidth, nHeight, above)]);
    if (!levels)
        return false;
    const unsigned char* pImage = static_cast<const unsigned char*>(pPixels);
    const size_t nPitch = AlignedPitch(nWidth, BytesPerPixel(above));
    std::thread builder;
    try {
        builder = std::thread(BuildLevels, pImage, nPitch, nWidth, nHeight, above, levels.get());
    } catch (const std::system_error&) {
    }
    glTexImage2D(GL_TEXTURE_2D, 0, internal.format, nWidth, nHeight, 0, layout.format, layout.type, pPixels);
    if (builder.joinable())
        builder.join();
    else
        BuildLevels(pImage, nPitch, nWidth, nHeight, above, levels.get());

    const GLenum belowFormat = below == PixelBytes::Grey ? GL_LUMINANCE : GL_RGBA;
    const unsigned char* pLevel = levels.get();
    for (GLint level = 1; nWidth > 1 || nHeight > 1; ++level) {
        nWidth = std::max(1, nWidth / 2);
        nHeight = std::max(1, nHeight / 2);
        glTexImage2D(GL_TEXTURE_2D, level, internal.format, nWidth, nHeight, 0, belowFormat, GL_UNSIGNED_BYTE, pLevel);
        pLevel += AlignedPitch(nWidth, BytesPerPixel(below)) * nHeight;
    }
    return true;
}

// Uploads level 0 and has every level below it built, the way the driver offers. False when
// the memory for building them here cannot be had.
bool UploadMipmapped(const InternalFormat& internal, const PixelLayout& layout, int nWidth, int nHeight,
                     const void* pPixels)
{
    switch (ChooseMipmapBuilder(layout, nWidth, nHeight)) {
    case MipmapBuilder::Processor:
        return UploadBoxFilteredLevels(internal, layout, nWidth, nHeight, pPixels);
    case MipmapBuilder::Generate:
        glTexImage2D(GL_TEXTURE_2D, 0, internal.format, nWidth, nHeight, 0, layout.format, layout.type, pPixels);
        GLExtensionTable().glGenerateMipmapEXT(GL_TEXTURE_2D);
        break;
    case MipmapBuilder::GenerateOnUpload:
        glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
        glTexImage2D(GL_TEXTURE_2D, 0, internal.format, nWidth, nHeight, 0, layout.format, layout.type, pPixels);
        glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_FALSE);
        break;
    case MipmapBuilder::Glu:
        gluBuild2DMipmaps(GL_TEXTURE_2D, internal.format, nWidth, nHeight, layout.format, layout.type, pPixels);
        break;
    }
    return true;
}

// GLU rescales a size that is not a power of two before it builds the levels, and that
// rescaling reads a few bytes past the last row. The decoder's buffer ends exactly there, so
// such an image goes to GLU from a copy with one spare row.
std::unique_ptr<unsigned char[]> CopyWithSpareRow(const CBitmap& bitmap)
{
    const size_t nBytes = static_cast<size_t>(bitmap.GetPitch()) * (bitmap.GetHeight() + 1);
    std::unique_ptr<unsigned char[]> copy(new (std::nothrow) unsigned char[nBytes]);
    if (copy) {
        const size_t nImageBytes = static_cast<size_t>(bitmap.GetPitch()) * bitmap.GetHeight();
        std::copy_n(bitmap.GetBits(), nImageBytes, copy.get());
        std::fill(copy.get() + nImageBytes, copy.get() + nBytes, 0);
    }
    return copy;
}

unsigned char ColorByte(float fComponent)
{
    return static_cast<unsigned char>(std::clamp(fComponent, 0.0f, 1.0f) * 255.0f);
}

}  // namespace

bool CTexture2D::Load(CInput* pInput, const char* szName, const char* szExtension, bool bRepeat,
                      const TextureLoadSettings* pSettings)
{
    CBitmap bitmap;
    return LoadBitmap(bitmap, pInput, szExtension, szName, bRepeat, pSettings);
}

bool CTexture2D::LoadDecoded(CBitmap& bitmap, const char* szName, bool bRepeat, const TextureLoadSettings* pSettings)
{
    return LoadBitmap(bitmap, nullptr, nullptr, szName, bRepeat, pSettings);
}

bool CTexture2D::LoadBitmap(CBitmap& bitmap, CInput* pInput, const char* szExtension, const char* szName,
                            bool bRepeat, const TextureLoadSettings* pSettings)
{
    if (m_handle != 0)
        Free();
    const TextureLoadSettings defaults;
    const TextureLoadSettings& settings = pSettings ? *pSettings : defaults;
    const int nBPP = EffectiveBPP(settings.bpp);
    const char* szTextureName = szName ? szName : "";
    CLogger& log = CLogger::Instance();

    log.Write("\nLoading texture. Name = %s:", szTextureName);
    GLuint handle = 0;
    if (!AcquireTexture(szTextureName, &handle)) {
        log.Write("\nSkipping, already loaded.");
        m_handle = handle;
        if (const TextureRecord* pRecord = FindRecord(handle)) {
            m_width = pRecord->width;
            m_height = pRecord->height;
            m_flat = pRecord->flat;
            m_hasAlpha = pRecord->hasAlpha;
        }
        return true;
    }
    log.Write("\n  OpenGL texture handle %u.", handle);
    if (handle == 0) {
        log.Write("ERROR - CTexture2D::Load():\nUnable to generate new opengl texture handle.");
        return false;
    }
    glBindTexture(GL_TEXTURE_2D, handle);

    log.Write("\n  Loading bitmap:");
    PixelLayout layout = {};
    if ((pInput != nullptr && !bitmap.Load(pInput, szExtension)) || !GetPixelLayout(bitmap.GetBPP(), &layout)) {
        log.Write("ERROR - CTexture2D::Load():\nError loading texture %s", szTextureName);
        ReleaseTexture(handle);
        return false;
    }
    const int nImageWidth = static_cast<int>(bitmap.GetWidth());
    const int nImageHeight = static_cast<int>(bitmap.GetHeight());
    log.Write(" OK, %ux%ux%ubpp, pitch=%u", bitmap.GetWidth(), bitmap.GetHeight(), bitmap.GetBPP(), bitmap.GetPitch());

    const InternalFormat internal = ChooseInternalFormat(nBPP, layout.hasAlpha, settings.compress, GetCompressionSupport());

    // Straight from the decoder's memory when the image fits; a copy only to shrink it or to
    // give GLU's rescaling a spare row.
    const DefaultPixelStore pixelStore;
    const int nLimit = GetMaxTextureSize();
    int nUploadWidth = nImageWidth;
    int nUploadHeight = nImageHeight;
    const void* pPixels = bitmap.GetBits();
    std::unique_ptr<unsigned char[]> ownPixels;
    auto OutOfMemory = [&] {
        log.Write("ERROR - CTexture2D::Load():\nOut of system memory while loading texture %s", szTextureName);
        bitmap.Unload();
        ReleaseTexture(handle);
        return false;
    };
    if (nImageWidth > nLimit || nImageHeight > nLimit) {
        nUploadWidth = std::min(nImageWidth, nLimit);
        nUploadHeight = std::min(nImageHeight, nLimit);
        log.Write("\n  Resizing to %ux%u due to device limits.", nUploadWidth, nUploadHeight);
        ownPixels.reset(new (std::nothrow) unsigned char[static_cast<size_t>(nUploadWidth) * nUploadHeight * 4]);
        if (!ownPixels)
            return OutOfMemory();
        gluScaleImage(layout.format, nImageWidth, nImageHeight, layout.type, bitmap.GetBits(), nUploadWidth,
                      nUploadHeight, layout.type, ownPixels.get());
        pPixels = ownPixels.get();
    }

    const bool bMipmaps = settings.filter != 0 && settings.filter != 1;
    const unsigned nLevels = bMipmaps ? CountMipmapLevels(nUploadWidth, nUploadHeight) : 1;
    if (bMipmaps && !ownPixels && (!IsPowerOfTwo(nUploadWidth) || !IsPowerOfTwo(nUploadHeight))) {
        ownPixels = CopyWithSpareRow(bitmap);
        if (!ownPixels)
            return OutOfMemory();
        pPixels = ownPixels.get();
    }

    log.Write("\n  Setting up parameters.");
    ApplyWrap(bRepeat);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);

    log.Write("\n  Uploading and setting up.");
    if (bMipmaps) {
        log.Write(" Computing %u mipmap levels.", nLevels);
        // The filters go first: a driver that sees a mipmap filter before level 0 arrives
        // allocates the whole chain at once, where the default filter has it allocate level 0
        // alone and move it into a second, full allocation when level 1 arrives.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        if (settings.filter == 2)
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
        else if (settings.filter == 3)
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        if (!UploadMipmapped(internal, layout, nUploadWidth, nUploadHeight, pPixels))
            return OutOfMemory();
    } else {
        log.Write(" No mipmaps.");
        glTexImage2D(GL_TEXTURE_2D, 0, internal.format, nUploadWidth, nUploadHeight, 0, layout.format, layout.type,
                     pPixels);
        const GLint filter = settings.filter == 0 ? GL_NEAREST : GL_LINEAR;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    }
    ApplyAnisotropy(settings);

    bitmap.Unload();
    ownPixels.reset();

    m_handle = handle;
    m_width = LevelParameter(0, GL_TEXTURE_WIDTH);
    m_height = LevelParameter(0, GL_TEXTURE_HEIGHT);
    m_flat = false;
    m_hasAlpha = layout.hasAlpha;

    const unsigned nSize = UncompressedSize(nBPP, m_width, m_height, bMipmaps);
    if (internal.compressed) {
        const unsigned nCompressed = CompressedLevelsSize(nBPP, nLevels);
        AddTextureMemory(nCompressed);
        log.Write("\n  Using texture compression (downsized to %u%%)", CompressionPercent(nCompressed, nSize));
    } else {
        log.Write("\n  No compression.");
        AddTextureMemory(nSize);
    }
    RecordFirstLoader(handle, {m_width, m_height, m_flat, m_hasAlpha});

    log.Write("\nTexture loaded succesfully.");
    return true;
}

bool CTexture2D::LoadFlat(int nWidth, int nHeight, const float* pColor, bool bRepeat, bool bAlpha,
                          const TextureLoadSettings* pSettings)
{
    const TextureLoadSettings defaults;
    const TextureLoadSettings& settings = pSettings ? *pSettings : defaults;
    const int nBPP = EffectiveBPP(settings.bpp);
    CLogger& log = CLogger::Instance();
    log.Write("\nCreating empty %dx%dx%dbpp texture:", nWidth, nHeight, settings.bpp);

    const int nLimit = GetMaxTextureSize();
    if (nWidth > nLimit) {
        log.Write("\n  Card doesn't support %u width textures. Setting width to %u.", nWidth, nLimit);
        nWidth = nLimit;
    }
    if (nHeight > nLimit) {
        log.Write("\n  Card doesn't support %u height textures. Setting height to %u.", nHeight, nLimit);
        nHeight = nLimit;
    }

    const size_t nPixels = (nWidth > 0 && nHeight > 0) ? static_cast<size_t>(nWidth) * static_cast<size_t>(nHeight) : 0;
    std::unique_ptr<unsigned char[]> pixels(nPixels ? new (std::nothrow) unsigned char[nPixels * 4] : nullptr);
    if (!pixels) {
        log.Write("ERROR - CTexture2D::LoadFlat():\nOut of system memory while loading flat texture");
        return false;
    }
    const unsigned char rgba[4] = {ColorByte(pColor[0]), ColorByte(pColor[1]), ColorByte(pColor[2]), ColorByte(pColor[3])};
    for (size_t i = 0; i < nPixels; ++i)
        std::copy(rgba, rgba + 4, pixels.get() + i * 4);

    const InternalFormat internal = ChooseInternalFormat(nBPP, bAlpha, settings.compress, GetCompressionSupport());

    GLuint handle = 0;
    glGenTextures(1, &handle);
    if (handle == 0) {
        log.Write("ERROR - CTexture2D::LoadFlat():\nUnable to generate new opengl texture handle.");
        return false;
    }
    glBindTexture(GL_TEXTURE_2D, handle);
    log.Write("\n Setting up parameters.");
    if (settings.filter == 0 || (settings.filter >= 1 && settings.filter <= 3)) {
        const GLint filter = settings.filter == 0 ? GL_NEAREST : GL_LINEAR;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    }
    ApplyAnisotropy(settings);

    log.Write("\n  Uploading.");
    const DefaultPixelStore pixelStore;
    glTexImage2D(GL_TEXTURE_2D, 0, internal.format, nWidth, nHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.get());
    pixels.reset();

    m_handle = handle;
    m_width = nWidth;
    m_height = nHeight;
    m_flat = true;
    SetWrap(bRepeat);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);

    if (internal.compressed && LevelParameter(0, GL_TEXTURE_COMPRESSED_ARB) == 1)
        AddTextureMemory(static_cast<unsigned>(LevelParameter(0, GL_TEXTURE_COMPRESSED_IMAGE_SIZE_ARB)));
    else
        AddTextureMemory(UncompressedSize(nBPP, nWidth, nHeight, false));

    RegisterFlatTexture(handle);
    return true;
}

bool CTexture2D::SetWrap(bool bRepeat)
{
    Bind();
    ApplyWrap(bRepeat);
    return true;
}

bool CTexture2D::Free()
{
    if (m_handle == 0)
        return true;
    bool bResult = true;
    if (m_flat) {
        glDeleteTextures(1, &m_handle);
        UnregisterFlatTexture(m_handle);
    } else {
        bResult = ReleaseTexture(m_handle);
    }
    m_handle = 0;
    m_width = 0;
    m_height = 0;
    m_flat = false;
    return bResult;
}

bool CTexture2D::AddRef()
{
    return AddTextureRef(m_handle);
}

bool CTexture2D::Release()
{
    return ReleaseTexture(m_handle);
}

}  // namespace UtilGL::Texturing
