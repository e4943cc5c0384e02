// Canvas.h: a small floating-point RGBA picture with the few drawing operations the sample
// production's textures need, and saving through FreeImage in any of the image formats
// the player reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orbgen {

struct Rgba {
    float r = 0, g = 0, b = 0, a = 1;
};

class CCanvas {
public:
    CCanvas(int width, int height, Rgba fill = {});

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // Row 0 is the top of the picture.
    Rgba& At(int x, int y) { return m_pixels[static_cast<size_t>(y) * m_width + x]; }
    const Rgba& At(int x, int y) const { return m_pixels[static_cast<size_t>(y) * m_width + x]; }

    void VerticalGradient(Rgba top, Rgba bottom);
    // Paints colour over the picture with coverage (0..1) per pixel, "over" compositing.
    void Blend(int x, int y, Rgba colour, float coverage);
    void FillRect(int x, int y, int w, int h, Rgba colour);
    void FrameRect(int x, int y, int w, int h, int thickness, Rgba colour);
    // A disc with a soft edge of one pixel.
    void Disc(float cx, float cy, float radius, Rgba colour);
    // Text in the built-in 5x7 pixel font, each font pixel a scale x scale block; x and y are
    // the top-left corner. Letters outside the font are drawn as blanks.
    void Text(int x, int y, int scale, const std::string& text, Rgba colour);
    static int TextWidth(int scale, const std::string& text);
    // A box blur of the alpha channel only, for glows drawn into a transparent canvas.
    void BlurAlpha(int radius);

    // bpp 8 (grey from red), 24 or 32; the format follows the file extension
    // (bmp, jpg, png, tga, tif).
    bool Save(const std::string& path, int bpp) const;

private:
    int m_width;
    int m_height;
    std::vector<Rgba> m_pixels;
};

// A deterministic random number in 0..1 for a pair of integers.
float HashUnit(int x, int y, uint32_t seed);
// Deterministic value noise in 0..1, tiled with the given period.
float ValueNoise(float x, float y, int period, uint32_t seed);
// Sum of octaves of value noise, 0..1.
float FractalNoise(float x, float y, int period, int octaves, uint32_t seed);

}  // namespace orbgen
