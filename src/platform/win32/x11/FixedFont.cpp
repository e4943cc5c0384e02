// FixedFont.cpp: a PCF font file read into glBitmap display lists.
//
// The file is found as the X server finds "fixed": its alias in the misc folder's
// fonts.alias names the font, fonts.dir names its file. A PCF file is a table of contents
// over typed tables; those used here are the metrics, the bitmaps and the encodings, each
// opening with its own format word (byte order, bit order, row padding).
#include "platform/win32/x11/FixedFont.h"

#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// The stand-in's headers first: GL's headers define APIENTRY only when it is not defined.
#include "platform/win32/Win32Types.h"

#include <GL/gl.h>

namespace orb::x11 {
namespace {

const char* const kFontFolder = "/usr/share/fonts/X11/misc/";

// These three are whole values, compared with a table's type in the table of contents. The three
// after them are bits of a format word, so 1 << 2 can stand in both groups.
constexpr uint32_t kMetrics = 1 << 2;
constexpr uint32_t kBitmaps = 1 << 3;
constexpr uint32_t kEncodings = 1 << 5;
constexpr uint32_t kCompressedMetrics = 0x100;
constexpr uint32_t kMostSignificantByteFirst = 1 << 2;
constexpr uint32_t kMostSignificantBitFirst = 1 << 3;

// Pixels relative to the glyph's origin on the baseline; left and descent may be negative. The
// members stand in the order the file stores them, and ReadFont's brace initialisers depend on
// that.
struct Metrics {
    int left, right, advance, ascent, descent;
};

// The font's name for the alias, then the file holding that name.
std::string FixedFontFile()
{
    std::ifstream aliases(std::string(kFontFolder) + "fonts.alias");
    std::string line, name;
    while (std::getline(aliases, line)) {
        std::istringstream words(line);
        std::string alias;
        if (words >> alias >> name && alias == "fixed") {
            break;
        }
        // Forgets the name of an alias that did not match. Without this, a file lacking "fixed"
        // would leave its last alias's name behind. An empty name skips the search in fonts.dir,
        // and the result is an empty path.
        name.clear();
    }
    std::ifstream directory(std::string(kFontFolder) + "fonts.dir");
    while (!name.empty() && std::getline(directory, line)) {
        std::istringstream words(line);
        std::string file, xlfd;
        if (words >> file >> xlfd && xlfd == name) {
            return kFontFolder + file;
        }
    }
    return {};
}

// gzread also passes plain files through unchanged, so a font need not be compressed. A file that
// cannot be opened gives an empty vector; a read error ends the loop with what was read so far.
std::vector<unsigned char> ReadCompressed(const std::string& path)
{
    std::vector<unsigned char> bytes;
    gzFile file = gzopen(path.c_str(), "rb");
    if (file == nullptr) {
        return bytes;
    }
    unsigned char block[65536];
    int got = 0;
    while ((got = gzread(file, block, sizeof block)) > 0) {
        bytes.insert(bytes.end(), block, block + got);
    }
    gzclose(file);
    return bytes;
}

// Reads values of one table in the byte order its format word gives.
class CTableReader {
public:
    CTableReader(const std::vector<unsigned char>& bytes, size_t offset) : m_bytes(bytes), m_at(offset)
    {
        // The format word itself is little-endian whatever byte order it announces for the rest of
        // the table.
        m_format = Read32(false);
    }
    uint32_t Format() const { return m_format; }
    bool Ok() const { return m_ok; }
    size_t At() const { return m_at; }
    // Not checked against the end: a skip too far shows up at the next Byte.
    void Skip(size_t n) { m_at += n; }
    uint32_t Read32() { return Read32((m_format & kMostSignificantByteFirst) != 0); }
    int Read16()
    {
        // Two declarators in one declaration are evaluated in order, so a is the first byte in the
        // file. The cast below restores the sign: the big-endian bytes FF FE give -2.
        const uint32_t a = Byte(), b = Byte();
        return static_cast<int16_t>((m_format & kMostSignificantByteFirst) ? (a << 8 | b) : (b << 8 | a));
    }
    uint32_t Byte()
    {
        if (m_at >= m_bytes.size()) {
            // Stays false once set. Callers can therefore read several values and test Ok once
            // afterwards; the missing bytes count as 0.
            m_ok = false;
            return 0;
        }
        return m_bytes[m_at++];
    }

private:
    uint32_t Read32(bool bigEndian)
    {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const uint32_t b = Byte();
            // The bytes 01 02 03 04 give 0x01020304 in big-endian order and 0x04030201 in
            // little-endian order.
            value = bigEndian ? (value << 8 | b) : (value | b << (8 * i));
        }
        return value;
    }

    // A reference, so the file's bytes must outlive the reader.
    const std::vector<unsigned char>& m_bytes;
    size_t m_at;
    uint32_t m_format = 0;
    bool m_ok = true;
};

// metrics and bitmapOffsets share the glyph number as index. glyphOfCode is indexed by code minus
// firstCode and holds -1 where a code has no glyph. bitmapData is a position in the file, to which
// the offsets are added.
struct Font {
    std::vector<Metrics> metrics;
    std::vector<uint32_t> bitmapOffsets;
    size_t bitmapData = 0;
    uint32_t bitmapFormat = 0;
    int firstCode = 0, lastCode = -1, defaultGlyph = -1;
    std::vector<int> glyphOfCode;
};

bool ReadFont(const std::vector<unsigned char>& bytes, Font& font)
{
    if (bytes.size() < 8 || bytes[0] != 1 || bytes[1] != 'f' || bytes[2] != 'c' || bytes[3] != 'p') {
        return false;
    }
    CTableReader toc(bytes, 4); // the format word stands for the table count here
    const uint32_t tables = toc.Format();
    bool found[3] = {false, false, false};
    // Testing Ok here ends the loop at the end of the file when the table count is too large.
    // Tables of other types are passed over.
    for (uint32_t t = 0; t < tables && toc.Ok(); ++t) {
        const uint32_t type = toc.Read32(), format = toc.Read32(), size = toc.Read32(), offset = toc.Read32();
        (void)format;
        (void)size;
        CTableReader table(bytes, offset);
        if (type == kMetrics) {
            const bool compressed = (table.Format() & kCompressedMetrics) != 0;
            const int count = compressed ? table.Read16() : static_cast<int>(table.Read32());
            for (int i = 0; i < count && table.Ok(); ++i) {
                Metrics m{};
                if (compressed) {
                    // Each byte is stored with 0x80 added, so 0x7C means -4. Braces guarantee
                    // evaluation from left to right, which puts the bytes into the right members.
                    m = {static_cast<int>(table.Byte()) - 0x80, static_cast<int>(table.Byte()) - 0x80,
                         static_cast<int>(table.Byte()) - 0x80, static_cast<int>(table.Byte()) - 0x80,
                         static_cast<int>(table.Byte()) - 0x80};
                } else {
                    m = {table.Read16(), table.Read16(), table.Read16(), table.Read16(), table.Read16()};
                    // Unused, but it has to be read, or the next glyph would start two bytes
                    // early.
                    table.Read16(); // attributes
                }
                font.metrics.push_back(m);
            }
            found[0] = table.Ok();
        } else if (type == kBitmaps) {
            font.bitmapFormat = table.Format();
            const uint32_t count = table.Read32();
            for (uint32_t i = 0; i < count && table.Ok(); ++i) {
                font.bitmapOffsets.push_back(table.Read32());
            }
            table.Skip(16); // the data's size for each of the four paddings
            font.bitmapData = table.At();
            found[1] = table.Ok();
        } else if (type == kEncodings) {
            const int min2 = table.Read16(), max2 = table.Read16(), min1 = table.Read16(), max1 = table.Read16();
            const int defaultCode = table.Read16();
            // Single-byte fonts only: the codes of the first row.
            if (min1 != 0 || max1 != 0) {
                return false;
            }
            font.firstCode = min2;
            font.lastCode = max2;
            for (int code = min2; code <= max2 && table.Ok(); ++code) {
                // The mask undoes Read16's sign, so that glyph numbers above 32767 stay positive
                // and the mark for "no glyph" compares equal to 0xFFFF.
                const int glyph = table.Read16() & 0xFFFF;
                font.glyphOfCode.push_back(glyph == 0xFFFF ? -1 : glyph);
            }
            if (defaultCode >= min2 && defaultCode <= max2) {
                font.defaultGlyph = font.glyphOfCode[static_cast<size_t>(defaultCode - min2)];
            }
            found[2] = table.Ok();
        }
    }
    // Equal sizes let callers check a glyph number against metrics alone and then use it for
    // bitmapOffsets as well.
    return found[0] && found[1] && found[2] && font.metrics.size() == font.bitmapOffsets.size();
}

// One glyph as glBitmap wants it: rows from the bottom, each padded to a byte, bits from
// the most significant.
void CompileGlyph(const std::vector<unsigned char>& bytes, const Font& font, int glyph)
{
    // The glyph number must be in range; BuildFixedFontLists checks it.
    const Metrics& m = font.metrics[static_cast<size_t>(glyph)];
    const int width = m.right - m.left;
    const int height = m.ascent + m.descent;
    const int pad = 1 << (font.bitmapFormat & 3);
    // Bytes per row in the file, padding included. A glyph 9 pixels wide needs 2 bytes; with a pad
    // of 4 its rows lie 4 bytes apart, and outRow keeps the 2 that hold pixels.
    const int rowBytes = ((width + 7) / 8 + pad - 1) / pad * pad;
    const int outRow = (width + 7) / 8;
    const bool msbFirst = (font.bitmapFormat & kMostSignificantBitFirst) != 0;
    std::vector<GLubyte> bits(static_cast<size_t>(outRow) * std::max(height, 0));
    const size_t start = font.bitmapData + font.bitmapOffsets[static_cast<size_t>(glyph)];
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < outRow; ++column) {
            const size_t at = start + static_cast<size_t>(row) * rowBytes + column;
            // Positions past the end of the file give blank pixels.
            GLubyte b = at < bytes.size() ? bytes[at] : 0;
            if (!msbFirst) {
                // Reverses the bits of the byte: 0x01 passes through 0x8000 and 0x80808000 and
                // ends as 0x80.
                b = static_cast<GLubyte>(((b * 0x0802LU & 0x22110LU) | (b * 0x8020LU & 0x88440LU)) * 0x10101LU >> 16);
            }
            // The file has the top row first and glBitmap wants the bottom one first: with 13
            // rows, row 0 goes to row 12.
            bits[static_cast<size_t>(height - 1 - row) * outRow + column] = b;
        }
    }
    // The origin moves the bitmap left by -m.left and down by the descent, so a left of 1 starts
    // it one pixel to the right. An empty glyph such as a space still moves the raster position by
    // its advance.
    glBitmap(width, height, static_cast<GLfloat>(-m.left), static_cast<GLfloat>(m.descent),
             static_cast<GLfloat>(m.advance), 0.0f, bits.empty() ? nullptr : bits.data());
}

} // namespace

// Needs a current GL context. When the font cannot be found or read, it returns false before any
// GL call.
bool BuildFixedFontLists(unsigned first, unsigned count, unsigned listBase)
{
    const std::string path = FixedFontFile();
    const std::vector<unsigned char> bytes = path.empty() ? std::vector<unsigned char>() : ReadCompressed(path);
    Font font;
    if (bytes.empty() || !ReadFont(bytes, font)) {
        return false;
    }
    GLint alignment = 4, lsbFirst = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glGetIntegerv(GL_UNPACK_LSB_FIRST, &lsbFirst);
    // CompileGlyph packs rows to whole bytes, most significant bit first. GL unpacks the bitmap
    // while the list is compiled, so these settings must be in force during the loop and can be
    // put back after it.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
    for (unsigned i = 0; i < count; ++i) {
        const int code = static_cast<int>(first + i);
        // With codes 32 to 126 in the font, code 65 takes entry 33.
        int glyph = code >= font.firstCode && code <= font.lastCode
                        ? font.glyphOfCode[static_cast<size_t>(code - font.firstCode)]
                        : -1;
        if (glyph < 0 || glyph >= static_cast<int>(font.metrics.size())) {
            glyph = font.defaultGlyph;
        }
        // A list is made even when neither the code nor the default has a glyph. It is then empty,
        // so calling it draws nothing and replaces whatever the list held before.
        glNewList(listBase + i, GL_COMPILE);
        if (glyph >= 0 && glyph < static_cast<int>(font.metrics.size())) {
            CompileGlyph(bytes, font, glyph);
        }
        glEndList();
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glPixelStorei(GL_UNPACK_LSB_FIRST, lsbFirst);
    return true;
}

} // namespace orb::x11
