// Image decoding from memory, as a texture load does it, for every format textures accept.
// The first byte picks the extension the data is decoded as (the player goes by the name, not
// the content); the rest is the file. A decoded bitmap must be one the upload can take and its
// bits must be readable to the end of its last row.
#include <cstdint>
#include <cstdlib>
#include <iterator>

#include "io/InputMemory.h"
#include "texture/Bitmap.h"
#include "texture/TextureFormats.h"

namespace {

const char* const kExtensions[] = {"bmp", "jpg", "png", "tga", "tif"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size - 1 > 0x7FFFFFFF)
        return 0;
    const char* szExtension = kExtensions[data[0] % std::size(kExtensions)];
    CInputMemory input;
    if (!input.Open(reinterpret_cast<const char*>(data + 1), static_cast<int>(size - 1)))
        return 0;
    CBitmap bitmap;
    if (bitmap.Load(&input, szExtension)) {
        UtilGL::Texturing::PixelLayout layout = {};
        if (!UtilGL::Texturing::GetPixelLayout(bitmap.GetBPP(), &layout) || !bitmap.GetBits())
            std::abort();
        // The upload reads every row; so does this sum, where the sanitizer watches it.
        const unsigned char* pBits = bitmap.GetBits();
        const size_t nBytes = static_cast<size_t>(bitmap.GetPitch()) * bitmap.GetHeight();
        unsigned nSum = 0;
        for (size_t i = 0; i < nBytes; i += 61)
            nSum += pBits[i];
        if (nBytes)
            nSum += pBits[nBytes - 1];
        volatile unsigned sink = nSum;
        (void)sink;
    }
    bitmap.Unload();
    return 0;
}
