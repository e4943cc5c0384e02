// GenTextures.cpp: draws every picture of the sample production.
//
//   orb-gen-textures OUTPUT_DIR
//
// writes OUTPUT_DIR/data/textures/... in several of the image formats the player reads, so
// that a demo run exercises their decoders: the loading picture (JPEG, with the slot the
// loading screen's progress bar fills), the title logo (PNG with alpha), a moon surface
// (JPEG), tiles for the lit object (TARGA), a floor (BMP), a flare (PNG with alpha), and a
// ring (JPEG) whose transparency comes from a separate 8-bit mask (PNG). (TIFF is left out:
// its decoder warns about unknown tags on standard error for every file it reads.)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include <FreeImage.h>

#include "Canvas.h"

using namespace orbgen;

namespace {

const Rgba kWhite{1, 1, 1, 1};

// A night sky with scattered stars, shared by the loading picture.
void StarrySky(CCanvas& c, uint32_t seed) {
    c.VerticalGradient(Rgba{0.01f, 0.02f, 0.08f, 1}, Rgba{0.10f, 0.06f, 0.20f, 1});
    for (int i = 0; i < c.Width() * c.Height() / 900; ++i) {
        float x = HashUnit(i, 0, seed) * c.Width();
        float y = HashUnit(i, 1, seed) * c.Height();
        float bright = 0.3f + 0.7f * HashUnit(i, 2, seed) * HashUnit(i, 3, seed);
        c.Disc(x, y, 0.6f + bright, Rgba{bright, bright, 1.0f, bright});
    }
}

// A shaded moon: noise craters, lit from the upper left.
void Moon(CCanvas& c, float cx, float cy, float radius) {
    for (int y = 0; y < c.Height(); ++y) {
        for (int x = 0; x < c.Width(); ++x) {
            float dx = (x + 0.5f - cx) / radius, dy = (y + 0.5f - cy) / radius;
            float d2 = dx * dx + dy * dy;
            if (d2 > 1.02f) {
                continue;
            }
            float dz = std::sqrt(std::max(0.0f, 1.0f - d2));
            float light = std::max(0.0f, -0.5f * dx - 0.5f * dy + 0.7f * dz) * 0.9f + 0.1f;
            float surface = 0.55f + 0.45f * FractalNoise(dx * 4 + 8, dy * 4 + 8, 64, 5, 11);
            float v = light * surface;
            c.Blend(x, y, Rgba{v, v * 0.97f, v * 0.9f, 1}, std::clamp((1.02f - d2) * 25.0f, 0.0f, 1.0f));
        }
    }
}

bool LoadingPicture(const std::string& path) {
    CCanvas c(1024, 768);
    StarrySky(c, 1);
    Moon(c, 850, 150, 95);
    const std::string title = "ORBELUNE";
    c.Text((1024 - CCanvas::TextWidth(12, title)) / 2, 190, 12, title, Rgba{0.85f, 0.9f, 1, 1});
    const std::string caption = "LOADING";
    c.Text((1024 - CCanvas::TextWidth(3, caption)) / 2, 390, 3, caption, Rgba{0.6f, 0.65f, 0.8f, 1});
    // The loading screen draws its bar at these fractions of the window: give it a dark slot.
    const int barX = static_cast<int>(0.3828125 * 1024), barY = static_cast<int>(0.546875 * 768);
    const int barW = static_cast<int>(0.3251953 * 1024), barH = static_cast<int>(std::ceil(0.00951041 * 768));
    c.FillRect(barX - 3, barY - 3, barW + 6, barH + 6, Rgba{0.0f, 0.0f, 0.02f, 1});
    c.FrameRect(barX - 4, barY - 4, barW + 8, barH + 8, 1, Rgba{0.5f, 0.55f, 0.75f, 1});
    return c.Save(path, 24);
}

bool Logo(const std::string& path) {
    CCanvas glow(512, 128, Rgba{0.35f, 0.55f, 1.0f, 0});
    const std::string title = "ORBELUNE";
    const int scale = 9;
    const int x = (512 - CCanvas::TextWidth(scale, title)) / 2, y = (128 - 7 * scale) / 2;
    glow.Text(x, y, scale, title, Rgba{0.35f, 0.55f, 1.0f, 1});
    glow.BlurAlpha(6);
    glow.Text(x, y, scale, title, kWhite);
    return glow.Save(path, 32);
}

bool MoonSurface(const std::string& path) {
    CCanvas c(256, 256);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            float n = FractalNoise(x / 32.0f, y / 32.0f, 8, 5, 21);
            float crater = ValueNoise(x / 16.0f, y / 16.0f, 16, 33);
            float v = 0.35f + 0.5f * n - (crater > 0.8f ? (crater - 0.8f) * 1.5f : 0.0f);
            c.At(x, y) = Rgba{v, v * 0.96f, v * 0.9f, 1};
        }
    }
    return c.Save(path, 24);
}

bool Tiles(const std::string& path) {
    CCanvas c(256, 256);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            bool mortar = (x % 64) < 3 || (y % 64) < 3;
            bool dark = ((x / 64) + (y / 64)) % 2 == 0;
            float n = 0.85f + 0.15f * FractalNoise(x / 16.0f, y / 16.0f, 16, 3, 5);
            Rgba tile = dark ? Rgba{0.75f * n, 0.35f * n, 0.15f * n, 1} : Rgba{0.95f * n, 0.8f * n, 0.45f * n, 1};
            c.At(x, y) = mortar ? Rgba{0.2f, 0.18f, 0.16f, 1} : tile;
        }
    }
    return c.Save(path, 24);
}

bool Floor(const std::string& path) {
    CCanvas c(256, 256);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            float n = 0.7f + 0.3f * FractalNoise(x / 64.0f, y / 64.0f, 4, 4, 9);
            bool line = (x % 32) == 0 || (y % 32) == 0;
            float v = line ? 0.25f : n * 0.8f;
            c.At(x, y) = Rgba{v * 0.8f, v * 0.9f, v, 1};
        }
    }
    return c.Save(path, 24);
}

bool Flare(const std::string& path) {
    CCanvas c(128, 128, Rgba{1, 1, 1, 0});
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
            float d = std::hypot(x + 0.5f - 64, y + 0.5f - 64) / 64.0f;
            float a = std::pow(std::max(0.0f, 1.0f - d), 2.5f);
            c.At(x, y) = Rgba{1.0f, 0.9f + 0.1f * a, 0.7f + 0.3f * a, a};
        }
    }
    return c.Save(path, 32);
}

bool Ring(const std::string& colourPath, const std::string& maskPath) {
    CCanvas colour(256, 256), mask(256, 256, Rgba{0, 0, 0, 1});
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            float dx = x + 0.5f - 128, dy = y + 0.5f - 128;
            float d = std::hypot(dx, dy) / 128.0f;
            float bands = 0.5f + 0.5f * std::sin(d * 90.0f);
            colour.At(x, y) = Rgba{0.9f * bands + 0.1f, 0.7f * bands + 0.2f, 0.4f + 0.3f * bands, 1};
            float inside = std::clamp((d - 0.55f) * 40.0f, 0.0f, 1.0f) * std::clamp((0.97f - d) * 40.0f, 0.0f, 1.0f);
            float v = inside * (0.6f + 0.4f * bands);
            mask.At(x, y) = Rgba{v, v, v, 1};
        }
    }
    return colour.Save(colourPath, 24) && mask.Save(maskPath, 8);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    const std::filesystem::path root = std::filesystem::path(argv[1]) / "data" / "textures";
    std::error_code error;
    std::filesystem::create_directories(root / "loading", error);
    if (error) {
        std::fprintf(stderr, "cannot create %s\n", root.string().c_str());
        return 1;
    }
    FreeImage_Initialise(FALSE);
    auto at = [&](const char* name) { return (root / name).string(); };
    bool ok = LoadingPicture(at("loading/loading.jpg")) && Logo(at("logo.png")) &&
              MoonSurface(at("moon.jpg")) && Tiles(at("tiles.tga")) && Floor(at("floor.bmp")) &&
              Flare(at("flare.png")) && Ring(at("ring.jpg"), at("ring_alpha.png"));
    FreeImage_DeInitialise();
    if (!ok) {
        std::fprintf(stderr, "cannot write the textures under %s\n", root.string().c_str());
        return 1;
    }
    return 0;
}
