// PluginTestBed.h: a render context current on a small window of the test X server, with
// the shipped texture resources loaded from the sample production's generated files, and
// pixels read back from the frame drawn so far.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gl/RenderContext.h"
#include "gl/WindowGL.h"
#include "io/InputMemory.h"
#include "script/Effect.h"
#include "script/ScriptParser.h"
#include "textures/TextureResources.h"

// The stand-in defines APIENTRY before GL's header would.
#include "platform/win32/Win32Types.h"
#include <GL/gl.h>

struct Pixel {
    int r = 0, g = 0, b = 0;
    int Sum() const { return r + g + b; }
};

class PluginTestBed {
public:
    static constexpr int kWidth = 256;
    static constexpr int kHeight = 192;

    PluginTestBed() {
        m_ready = UtilGL::RenderContext::Create(32, 24, 8) &&
                  m_window.Create("Plugin test", nullptr, kWidth, kHeight, false, 0) != nullptr &&
                  m_window.SetAsActiveWindow() && m_window.SetViewport(0.0f, 0.0f, 1.0f, 1.0f, false);
        Clear(0, 0, 0);
    }
    ~PluginTestBed() {
        for (auto& resource : m_owned) {
            resource->Free(false);
        }
        m_owned.clear();
        m_window.Destroy();
        UtilGL::RenderContext::Delete();
    }
    PluginTestBed(const PluginTestBed&) = delete;
    PluginTestBed& operator=(const PluginTestBed&) = delete;

    bool IsReady() const { return m_ready; }

    static void Clear(float r, float g, float b) {
        glClearColor(r, g, b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    // A sample texture ("data\\textures\\...") as a resource of that name in Resources().
    template <class T = CTexture2DResource>
    T* AddTexture(const std::string& name, const std::string& file, const std::string& additional = "") {
        auto resource = std::make_unique<T>();
        resource->SetName(name);
        resource->SetFile(SampleFile(file));
        resource->SetAdditionalPath(additional.empty() ? "" : SampleFile(additional));
        T* raw = resource.get();
        if (!raw->Load("", nullptr)) {
            return nullptr;
        }
        m_resources.push_back(raw);
        m_owned.push_back(std::move(resource));
        return raw;
    }
    const ResourceList& Resources() const { return m_resources; }

    static std::string SampleFile(const std::string& relative) { return std::string(ORB_SAMPLE_LOOSE_DIR) + "/" + relative; }

    // The pixel at x from the left and y from the top of the window.
    static Pixel At(int x, int y) {
        unsigned char rgba[4] = {0, 0, 0, 0};
        glReadPixels(x, kHeight - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return Pixel{rgba[0], rgba[1], rgba[2]};
    }
    // Every pixel, rows from the bottom up, RGB.
    static std::vector<unsigned char> Frame() {
        std::vector<unsigned char> rgb(static_cast<size_t>(kWidth) * kHeight * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        return rgb;
    }
    static double MeanBrightness() {
        std::vector<unsigned char> rgb = Frame();
        double sum = 0;
        for (unsigned char v : rgb) sum += v;
        return sum / static_cast<double>(rgb.size());
    }

private:
    bool m_ready = false;
    CWindowGL m_window;
    ResourceList m_resources;
    std::vector<std::unique_ptr<CResource>> m_owned;
};

// Parses an effect's block as the script loader hands it over.
inline bool ParseEffectBlock(CEffect& effect, const std::string& block) {
    CInputMemory input;
    input.Open(block.data(), static_cast<int>(block.size()));
    CScriptParser parser;
    parser.Attach(&input);
    parser.Rewind();
    const bool ok = effect.Parse(&parser);
    parser.Attach(nullptr);
    return ok;
}
