// Canvas.cpp: drawing, the pixel font, noise and saving.
#include "Canvas.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

#include <FreeImage.h>

namespace orbgen {

namespace {

// The 5x7 pixel font: seven rows of five columns per glyph, '#' set.
const std::map<char, const char*>& Font() {
    // Built on the first call and shared by later ones. Each string is read row by row, so the
    // pixel at column 2 of row 3 is character 3 * 5 + 2 = 17.
    static const std::map<char, const char*> font = {
        {'A', ".###.#...##...#######...##...##...#"}, {'B', "####.#...#####.#...##...##...#####."},
        {'C', ".###.#...##....#....#....#...#.###."}, {'D', "####.#...##...##...##...##...#####."},
        {'E', "######....####.#....#....#....#####"}, {'F', "######....####.#....#....#....#...."},
        {'G', ".###.#...##....#.####...##...#.####"}, {'H', "#...##...#######...##...##...##...#"},
        {'I', ".###...#....#....#....#....#...###."}, {'J', "..###...#....#....#....#.#..#..##.."},
        {'K', "#...##..#.#.#..##...#.#..#..#.#...#"}, {'L', "#....#....#....#....#....#....#####"},
        {'M', "#...###.###.#.##...##...##...##...#"}, {'N', "#...###..##.#.##..###...##...##...#"},
        {'O', ".###.#...##...##...##...##...#.###."}, {'P', "####.#...##...#####.#....#....#...."},
        {'Q', ".###.#...##...##...##.#.##..#..##.#"}, {'R', "####.#...##...#####.#.#..#..#.#...#"},
        {'S', ".#####....#.....###.....#....#####."}, {'T', "#####..#....#....#....#....#....#.."},
        {'U', "#...##...##...##...##...##...#.###."}, {'V', "#...##...##...##...##...#.#.#...#.."},
        {'W', "#...##...##...##.#.##.#.###.###...#"}, {'X', "#...##...#.#.#...#...#.#.#...##...#"},
        {'Y', "#...##...#.#.#...#....#....#....#.."}, {'Z', "#####....#...#...#...#...#....#####"},
        {'0', ".###.#...##..###.#.###..##...#.###."}, {'1', "..#...##....#....#....#....#...###."},
        {'2', ".###.#...#....#...#...#...#...#####"}, {'3', "#####...#...#.....#.....##...#.###."},
        {'4', "...#...##..#.#.#..#.#####...#....#."}, {'5', "######....####.....#....##...#.###."},
        {'6', "..##..#...#....####.#...##...#.###."}, {'7', "#####....#...#...#...#....#....#..."},
        {'8', ".###.#...##...#.###.#...##...#.###."}, {'9', ".###.#...##...#.####....#...#..##.."},
        {'.', "..........................##...##.."}, {'!', "..#....#....#....#....#.........#.."},
        {'-', "................###................"},   {':', ".....##...##.........##...##......."},
        {' ', "..................................."},
    };
    return font;
}

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;

// Unsigned arithmetic lets negative coordinates and overflow wrap in a defined way, so equal
// inputs give equal results. The different multipliers keep x and y from being interchangeable,
// and the shifts carry high bits down into the low bits that the callers mask out.
uint32_t Hash(int x, int y, uint32_t seed) {
    uint32_t h = seed ^ (static_cast<uint32_t>(x) * 0x27d4eb2du) ^ (static_cast<uint32_t>(y) * 0x165667b1u);
    h ^= h >> 15;
    h *= 0x85ebca6bu;
    h ^= h >> 13;
    h *= 0xc2b2ae35u;
    h ^= h >> 16;
    return h;
}

uint8_t ToByte(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

FREE_IMAGE_FORMAT FormatOf(const std::string& path) {
    // With no dot in the path, npos + 1 wraps to 0 and the whole path is compared as the
    // extension.
    std::string ext = path.substr(path.find_last_of('.') + 1);
    // The unsigned char parameter matters: tolower is undefined for negative values other than
    // EOF, which a plain char may hold.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext == "bmp") return FIF_BMP;
    if (ext == "jpg" || ext == "jpeg") return FIF_JPEG;
    if (ext == "png") return FIF_PNG;
    if (ext == "tga") return FIF_TARGA;
    if (ext == "tif" || ext == "tiff") return FIF_TIFF;
    return FIF_UNKNOWN;
}

}  // namespace

CCanvas::CCanvas(int width, int height, Rgba fill)
    : m_width(width), m_height(height), m_pixels(static_cast<size_t>(width) * height, fill) {}

void CCanvas::VerticalGradient(Rgba top, Rgba bottom) {
    for (int y = 0; y < m_height; ++y) {
        // The first row gets t = 0 and the last t = 1; a picture of one row takes the top colour
        // instead of dividing by zero.
        float t = m_height > 1 ? static_cast<float>(y) / (m_height - 1) : 0.0f;
        Rgba c{top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t,
               top.b + (bottom.b - top.b) * t, top.a + (bottom.a - top.a) * t};
        for (int x = 0; x < m_width; ++x) {
            At(x, y) = c;
        }
    }
}

// Pixels outside the picture are ignored here, so the shape and text methods built on this one do
// no clipping of their own.
void CCanvas::Blend(int x, int y, Rgba c, float coverage) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) {
        return;
    }
    float a = std::clamp(c.a * coverage, 0.0f, 1.0f);
    Rgba& d = At(x, y);
    // Colours are stored without being multiplied by alpha, hence the division by outA below. Red
    // at alpha 0.5 over a fully transparent pixel stays pure red at alpha 0.5; over opaque black
    // it gives red 0.5 at alpha 1.
    float outA = a + d.a * (1.0f - a);
    if (outA <= 0.0f) {
        d = Rgba{0, 0, 0, 0};
        return;
    }
    d.r = (c.r * a + d.r * d.a * (1.0f - a)) / outA;
    d.g = (c.g * a + d.g * d.a * (1.0f - a)) / outA;
    d.b = (c.b * a + d.b * d.a * (1.0f - a)) / outA;
    d.a = outA;
}

void CCanvas::FillRect(int x, int y, int w, int h, Rgba c) {
    for (int j = y; j < y + h; ++j) {
        for (int i = x; i < x + w; ++i) {
            Blend(i, j, c, 1.0f);
        }
    }
}

void CCanvas::FrameRect(int x, int y, int w, int h, int t, Rgba c) {
    FillRect(x, y, w, t, c);
    FillRect(x, y + h - t, w, t, c);
    // The side bars leave out the rows already covered by the top and bottom bars, so a
    // translucent colour is not blended twice in the corners. With h = 10 and t = 1 they are 8
    // pixels tall.
    FillRect(x, y + t, t, h - 2 * t, c);
    FillRect(x + w - t, y + t, t, h - 2 * t, c);
}

void CCanvas::Disc(float cx, float cy, float radius, Rgba c) {
    // The extra pixel on each side leaves room for the soft edge, which reaches half a pixel
    // beyond the radius.
    int x0 = static_cast<int>(std::floor(cx - radius - 1)), x1 = static_cast<int>(std::ceil(cx + radius + 1));
    int y0 = static_cast<int>(std::floor(cy - radius - 1)), y1 = static_cast<int>(std::ceil(cy + radius + 1));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            // Distance is measured to the pixel's centre. Coverage is 1 up to radius - 0.5, one
            // half at the radius itself and 0 from radius + 0.5 outwards.
            Blend(x, y, c, std::clamp(radius - d + 0.5f, 0.0f, 1.0f));
        }
    }
}

void CCanvas::Text(int x, int y, int scale, const std::string& text, Rgba c) {
    const auto& font = Font();
    int penX = x;
    for (char ch : text) {
        auto it = font.find(static_cast<char>(std::toupper(static_cast<unsigned char>(ch))));
        if (it != font.end()) {
            const char* rows = it->second;
            for (int gy = 0; gy < kGlyphHeight; ++gy) {
                for (int gx = 0; gx < kGlyphWidth; ++gx) {
                    size_t index = static_cast<size_t>(gy) * kGlyphWidth + gx;
                    // The length test comes first, so a glyph string shorter than 35 characters
                    // would show blanks instead of being read past its end.
                    if (index < std::char_traits<char>::length(rows) && rows[index] == '#') {
                        FillRect(penX + gx * scale, y + gy * scale, scale, scale, c);
                    }
                }
            }
        }
        // The pen moves on for characters missing from the font too, which keeps the drawn text in
        // step with TextWidth.
        penX += (kGlyphWidth + 1) * scale;
    }
}

int CCanvas::TextWidth(int scale, const std::string& text) {
    // Each character takes six font columns, less the gap after the last one: "LOADING" at scale 3
    // is 7 * 6 * 3 - 3 = 123 pixels.
    return text.empty() ? 0 : static_cast<int>(text.size()) * (kGlyphWidth + 1) * scale - scale;
}

// Blurs rows first and then columns, which equals a square box blur but reads far fewer values: 26
// per pixel instead of 169 at radius 6. Colour is left alone, so transparent pixels must already
// hold the glow's colour, as the fill in Logo provides.
void CCanvas::BlurAlpha(int radius) {
    std::vector<float> alpha(m_pixels.size()), temp(m_pixels.size());
    for (size_t i = 0; i < m_pixels.size(); ++i) {
        alpha[i] = m_pixels[i].a;
    }
    auto pass = [&](const std::vector<float>& in, std::vector<float>& out, bool horizontal) {
        for (int y = 0; y < m_height; ++y) {
            for (int x = 0; x < m_width; ++x) {
                float sum = 0;
                int count = 0;
                for (int k = -radius; k <= radius; ++k) {
                    int sx = horizontal ? x + k : x, sy = horizontal ? y : y + k;
                    if (sx >= 0 && sy >= 0 && sx < m_width && sy < m_height) {
                        sum += in[static_cast<size_t>(sy) * m_width + sx];
                    }
                    // Positions outside the picture count as transparent, so alpha fades towards
                    // the borders: at radius 1, a border pixel in a row of ones gets 2/3.
                    ++count;
                }
                out[static_cast<size_t>(y) * m_width + x] = sum / count;
            }
        }
    };
    pass(alpha, temp, true);
    // The second pass reads the first one's result. Input and output must be different buffers,
    // since each pixel still needs its neighbours' old values.
    pass(temp, alpha, false);
    for (size_t i = 0; i < m_pixels.size(); ++i) {
        m_pixels[i].a = alpha[i];
    }
}

bool CCanvas::Save(const std::string& path, int bpp) const {
    FREE_IMAGE_FORMAT format = FormatOf(path);
    if (format == FIF_UNKNOWN || (bpp != 8 && bpp != 24 && bpp != 32)) {
        return false;
    }
    FIBITMAP* bitmap = FreeImage_Allocate(m_width, m_height, bpp);
    if (!bitmap) {
        return false;
    }
    if (bpp == 8) {
        // An 8-bit pixel is an index into the palette, so this grey ramp makes the index equal to
        // the brightness.
        RGBQUAD* palette = FreeImage_GetPalette(bitmap);
        for (int i = 0; i < 256; ++i) {
            palette[i].rgbRed = palette[i].rgbGreen = palette[i].rgbBlue = static_cast<BYTE>(i);
        }
    }
    const int bytes = bpp / 8;
    for (int y = 0; y < m_height; ++y) {
        // FreeImage stores the bottom row first.
        BYTE* line = FreeImage_GetScanLine(bitmap, m_height - 1 - y);
        for (int x = 0; x < m_width; ++x) {
            const Rgba& p = At(x, y);
            BYTE* out = line + x * bytes;
            if (bpp == 8) {
                out[0] = ToByte(p.r);
                continue;
            }
            // FreeImage's channel offsets depend on the platform's byte order, so they are taken
            // from its constants instead of being fixed here.
            out[FI_RGBA_RED] = ToByte(p.r);
            out[FI_RGBA_GREEN] = ToByte(p.g);
            out[FI_RGBA_BLUE] = ToByte(p.b);
            if (bpp == 32) {
                out[FI_RGBA_ALPHA] = ToByte(p.a);
            }
        }
    }
    int flags = format == FIF_JPEG ? JPEG_QUALITYSUPERB : 0;
    // The result is held in a variable so that the bitmap is released whether or not saving
    // worked.
    bool ok = FreeImage_Save(format, bitmap, path.c_str(), flags) != 0;
    FreeImage_Unload(bitmap);
    return ok;
}

float HashUnit(int x, int y, uint32_t seed) {
    // 24 bits fit a float exactly, so the largest value divides to exactly 1.0; both ends of the
    // range can occur.
    return (Hash(x, y, seed) & 0xFFFFFF) / 16777215.0f;
}

float ValueNoise(float x, float y, int period, uint32_t seed) {
    // floor, unlike a cast, rounds negative coordinates down: -0.25 lies in cell -1 with a
    // fraction of 0.75.
    int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
    float fx = x - xi, fy = y - yi;
    auto corner = [&](int cx, int cy) {
        // The second modulo repairs the negative remainders of C++. With period 8, corner -1
        // becomes 7 and corner 8 becomes 0, so opposite edges share their values and the pattern
        // tiles. The period must be positive.
        cx = ((cx % period) + period) % period;
        cy = ((cy % period) + period) % period;
        return (Hash(cx, cy, seed) & 0xFFFF) / 65535.0f;
    };
    // Flattens the blend near each lattice point (0.25 becomes 0.15625), so cell borders do not
    // show as creases.
    auto smooth = [](float t) { return t * t * (3.0f - 2.0f * t); };
    float sx = smooth(fx), sy = smooth(fy);
    float top = corner(xi, yi) + (corner(xi + 1, yi) - corner(xi, yi)) * sx;
    float bottom = corner(xi, yi + 1) + (corner(xi + 1, yi + 1) - corner(xi, yi + 1)) * sx;
    return top + (bottom - top) * sy;
}

// Each octave has half the strength and twice the detail of the one before. The period doubles
// along with the coordinates, so the sum still tiles over the original period, and seed + o gives
// each octave its own lattice. Dividing by the total weight, 1.9375 for five octaves, brings the
// sum back to 0..1. At least one octave is needed, or the weight stays 0.
float FractalNoise(float x, float y, int period, int octaves, uint32_t seed) {
    float sum = 0, weight = 0, amplitude = 1;
    for (int o = 0; o < octaves; ++o) {
        sum += ValueNoise(x, y, period, seed + o) * amplitude;
        weight += amplitude;
        amplitude *= 0.5f;
        x *= 2;
        y *= 2;
        period *= 2;
    }
    return sum / weight;
}

}  // namespace orbgen
