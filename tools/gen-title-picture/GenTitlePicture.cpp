// GenTitlePicture.cpp: draws the start-up dialog's 400 x 150 title picture and writes it as a
// C++ source holding a 24-bit BMP file: a night sky with a ringed moon, the production's
// title and its makers' mark. Everything is drawn from the code below; no input files.
//   orb-gen-title-picture <output.cpp>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 150;

// Channels are meant for 0..1 but may go beyond while drawing; they are limited only when Byte
// converts them.
struct Rgb {
    double r, g, b;
};

class Canvas {
public:
    // The vector value-initialises its elements, so the picture starts black although Rgb has no
    // defaults of its own.
    Canvas() : m_pixels(kWidth * kHeight) {}
    // Does no bounds check; code that may leave the picture has to go through Blend.
    Rgb& At(int x, int y) { return m_pixels[static_cast<size_t>(y * kWidth + x)]; }
    void Blend(int x, int y, Rgb c, double alpha)
    {
        if (x < 0 || y < 0 || x >= kWidth || y >= kHeight || alpha <= 0) {
            return;
        }
        Rgb& p = At(x, y);
        // With alpha held to 1, the result lies between the old and new colours and cannot
        // overshoot.
        alpha = alpha > 1 ? 1 : alpha;
        p = Rgb{p.r + (c.r - p.r) * alpha, p.g + (c.g - p.g) * alpha, p.b + (c.b - p.b) * alpha};
    }

    // A bottom-up 24-bit BMP with rows padded to four bytes.
    std::vector<uint8_t> Bmp() const
    {
        // Rounds the row up to a multiple of four bytes. 400 pixels take 1200 bytes and need no
        // padding; 401 would take 1203 and be padded to 1204.
        const int rowSize = (kWidth * 3 + 3) & ~3;
        const uint32_t dataSize = static_cast<uint32_t>(rowSize * kHeight);
        std::vector<uint8_t> out;
        auto put16 = [&out](uint32_t v) { out.push_back(v & 0xFF); out.push_back((v >> 8) & 0xFF); };
        // BMP numbers are little-endian, so the low half goes first: 54 is written as 54, 0, 0, 0.
        auto put32 = [&put16](uint32_t v) { put16(v & 0xFFFF); put16(v >> 16); };
        out.push_back('B');
        out.push_back('M');
        // The pixels follow a 14-byte file header and a 40-byte info header. With 1200 * 150 =
        // 180000 bytes of pixels, the file size is 180054.
        put32(54 + dataSize);
        put32(0);
        put32(54);
        put32(40);
        put32(kWidth);
        // A positive height declares the rows as stored from the bottom up, so it must agree with
        // the downward loop below.
        put32(kHeight);
        put16(1);
        put16(24);
        put32(0);
        put32(dataSize);
        put32(2835);
        put32(2835);
        put32(0);
        put32(0);
        for (int y = kHeight - 1; y >= 0; --y) {
            for (int x = 0; x < kWidth; ++x) {
                const Rgb& p = m_pixels[static_cast<size_t>(y * kWidth + x)];
                // BMP stores each pixel as blue, green, red.
                out.push_back(Byte(p.b));
                out.push_back(Byte(p.g));
                out.push_back(Byte(p.r));
            }
            for (int pad = kWidth * 3; pad < rowSize; ++pad) {
                out.push_back(0);
            }
        }
        return out;
    }

private:
    // Adding 0.5 before the cast rounds to nearest, so 0.5 becomes 128.
    static uint8_t Byte(double v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 1 ? 255 : v * 255 + 0.5); }
    std::vector<Rgb> m_pixels;
};

// A 5 x 7 capital font for the letters the picture needs.
const char* Glyph(char c)
{
    // Each string holds seven rows of five, top row first. A character without a case, lower-case
    // letters included, comes out blank but still takes up its width in Text.
    switch (c) {
    case 'B': return "11110100011000111110100011000111110";
    case 'E': return "11111100001000011110100001000011111";
    case 'I': return "01110001000010000100001000010001110";
    case 'K': return "10001100101010011000101001001010001";
    case 'L': return "10000100001000010000100001000011111";
    case 'N': return "10001110011010110011100011000110001";
    case 'O': return "01110100011000110001100011000101110";
    case 'R': return "11110100011000111110101001001010001";
    case 'U': return "10001100011000110001100011000101110";
    case 'V': return "10001100011000110001100010101000100";
    default: return "00000000000000000000000000000000000";
    }
}

void Text(Canvas& canvas, const std::string& text, int left, int top, int scale, Rgb colour, bool shadow)
{
    for (size_t i = 0; i < text.size(); ++i) {
        const char* glyph = Glyph(text[i]);
        for (int gy = 0; gy < 7; ++gy) {
            for (int gx = 0; gx < 5; ++gx) {
                if (glyph[gy * 5 + gx] != '1') {
                    continue;
                }
                for (int sy = 0; sy < scale; ++sy) {
                    for (int sx = 0; sx < scale; ++sx) {
                        const int x = left + static_cast<int>(i) * 6 * scale + gx * scale + sx;
                        const int y = top + gy * scale + sy;
                        // The shadow falls two pixels right and down, on pixels the loops reach
                        // later. Where one of those belongs to a letter, its opaque face replaces
                        // the shadow, so a single pass is enough.
                        if (shadow) {
                            canvas.Blend(x + 2, y + 2, Rgb{0, 0, 0.05}, 0.6);
                        }
                        // Brighter at the top of each letter.
                        const double light = 1.0 - 0.35 * (gy * scale + sy) / (7.0 * scale);
                        // The light falls from 1.0 in the top row to 0.66 in the last row of a
                        // letter at scale 5.
                        canvas.Blend(x, y, Rgb{colour.r * light, colour.g * light, colour.b * light}, 1.0);
                    }
                }
            }
        }
    }
}

// Layers are painted from back to front. The sky must come first because it assigns every pixel
// outright, while the later layers blend over what is there.
void Draw(Canvas& canvas)
{
    // Sky: deep blue at the top to violet at the horizon.
    for (int y = 0; y < kHeight; ++y) {
        const double t = static_cast<double>(y) / (kHeight - 1);
        for (int x = 0; x < kWidth; ++x) {
            canvas.At(x, y) = Rgb{0.03 + 0.22 * t * t, 0.03 + 0.05 * t, 0.12 + 0.25 * t};
        }
    }
    // Stars from a fixed generator, so every build draws the same picture.
    uint32_t state = 0x2545F491u;
    for (int i = 0; i < 140; ++i) {
        // Each star takes two steps of the generator, one for x and one for y; the unsigned
        // overflow wraps by design. The modulo for y keeps stars in rows 0 to 119.
        state = state * 1664525u + 1013904223u;
        const int x = static_cast<int>(state % kWidth);
        state = state * 1664525u + 1013904223u;
        const int y = static_cast<int>(state % (kHeight - 30));
        // The opacity, from 0.3 to just under 1, comes from higher bits of the state, as the
        // lowest bits of such a generator repeat quickly.
        canvas.Blend(x, y, Rgb{1, 1, 0.9}, 0.3 + 0.7 * ((state >> 8) % 100) / 100.0);
    }
    // The moon with a soft halo and a tilted ring.
    const double cx = 318, cy = 62, radius = 34;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const double dx = x - cx, dy = y - cy;
            const double d = std::sqrt(dx * dx + dy * dy);
            if (d < radius) {
                // Light comes from the upper left. At dx = dy = -17 the shade is about 1.15, which
                // Byte later limits; where dx + dy exceeds 20.4 it stays at 0.55.
                const double shade = 0.55 + 0.45 * std::max(0.0, (-dx - dy) / (radius * 1.2) + 0.5);
                const double crater = std::sin(dx * 0.35) * std::sin(dy * 0.3) > 0.75 ? 0.85 : 1.0;
                // The alpha radius - d softens the rim: it is 0.5 at half a pixel inside the edge
                // and full from one pixel inwards.
                canvas.Blend(x, y, Rgb{0.95 * shade * crater, 0.92 * shade * crater, 0.8 * shade * crater},
                             std::min(1.0, radius - d));
            } else {
                // The halo starts at 0.35 on the rim and drops by a factor of e every 9 pixels, to
                // about 0.13 at d = 43.
                canvas.Blend(x, y, Rgb{0.7, 0.6, 1.0}, 0.35 * std::exp(-(d - radius) / 9.0));
            }
            // Ring: an ellipse around the moon, hidden behind it on its upper half.
            const double rx = dx * std::cos(0.35) + dy * std::sin(0.35);
            // Coordinates are turned by 0.35 radians, then stretched 3.6 times across the ring, so
            // a plain distance test yields a flat ellipse. The ring spans about 45.9 to 54.4
            // pixels along its long axis but only 12.8 to 15.1 along the short one, so it crosses
            // the disc and needs the test for being behind.
            const double ry = (-dx * std::sin(0.35) + dy * std::cos(0.35)) * 3.6;
            const double e = std::sqrt(rx * rx + ry * ry);
            const bool behind = ry < 0 && d < radius;
            if (!behind && e > radius * 1.35 && e < radius * 1.6) {
                canvas.Blend(x, y, Rgb{1.0, 0.8, 0.5}, 0.75);
            }
        }
    }
    // Title and makers' mark.
    Text(canvas, "ORBELUNE", 20, 40, 5, Rgb{1.0, 0.85, 0.45}, true);
    // The title with its shadow ends at row 76, so this line runs clear below it at about the same
    // width.
    for (int x = 20; x < 254; ++x) {
        canvas.Blend(x, 82, Rgb{1.0, 0.75, 0.4}, 0.8);
    }
    Text(canvas, "BRENVIK", 20, 120, 2, Rgb{0.75, 0.8, 1.0}, false);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.cpp>\n", argv[0]);
        return 2;
    }
    Canvas canvas;
    Draw(canvas);
    const std::vector<uint8_t> bmp = canvas.Bmp();
    // Opened only after the picture is complete in memory. Exit code 1 stands for file errors, 2
    // for wrong usage.
    FILE* out = std::fopen(argv[1], "w");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out, "// Generated by tools/gen-title-picture: the title picture as a 24-bit BMP file.\n");
    std::fprintf(out, "#include \"app/TitlePicture.h\"\n\nconst unsigned char kTitlePicture[] = {");
    for (size_t i = 0; i < bmp.size(); ++i) {
        // Starts a new line every 24 numbers. The comma after the last one is allowed in a C++
        // initialiser list.
        std::fprintf(out, "%s%u,", i % 24 == 0 ? "\n" : "", bmp[i]);
    }
    std::fprintf(out, "\n};\nconst size_t kTitlePictureSize = sizeof(kTitlePicture);\n");
    // Buffered output may only reach the disk here, so a failed close has to count as a failed
    // run.
    return std::fclose(out) == 0 ? 0 : 1;
}
