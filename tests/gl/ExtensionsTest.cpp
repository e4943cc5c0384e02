// The extension table: the whole-word rule, the version flags and the live context.
#include "GLTestSupport.h"
#include "gl/GLExtensions.h"

#include <cstring>

namespace {

// Each row pairs an extension list with a name to look up. The name counts only if it is one
// complete space-separated word of the list.
TEST(GLExtensions, OnlyWholeWordsAreFound) {
    struct Case {
        const char* list;
        const char* name;
        bool found;
    };
    // A rejected partial hit must not end the search: in the fourth row GL_NV_texture_shader first
    // matches inside GL_NV_texture_shader2, and the real word comes after it. A trailing space
    // still ends a word, while an empty name, a name containing a space and a null list all give
    // false.
    const Case cases[] = {
        {"GL_ARB_multitexture GL_EXT_bgra", "GL_ARB_multitexture", true},
        {"GL_ARB_multitexture GL_EXT_bgra", "GL_EXT_bgra", true},
        {"GL_NV_texture_shader2", "GL_NV_texture_shader", false},
        {"GL_NV_texture_shader2 GL_NV_texture_shader", "GL_NV_texture_shader", true},
        {"XGL_EXT_bgra", "GL_EXT_bgra", false},
        {"GL_ARB_multitexturex", "GL_ARB_multitexture", false},
        {"GL_EXT_bgra ", "GL_EXT_bgra", true},
        {"GL_EXT_bgra", "", false},
        {"GL_EXT_bgra GL_EXT_abgr", "GL_EXT_bgra GL_EXT_abgr", false},
        {nullptr, "GL_EXT_bgra", false},
    };
    // The message replaces a null list with text, because streaming a null char pointer is
    // undefined.
    for (const Case& c : cases)
        EXPECT_EQ(CGLExtensions::ContainsWholeWord(c.list, c.name), c.found) << (c.list ? c.list : "null") << " / " << c.name;
}

TEST(GLExtensions, FlagsFollowTheExtensionText) {
    CGLExtensions table;
    table.DetectGLFlags("1.1.0", "GL_ARB_multitexture GL_EXT_bgra");
    int set = 0;
// Expands to one addition per flag in the list, so the sum also catches a flag set by mistake that
// the two named checks would miss.
#define ORB_COUNT(name) set += table.name;
    ORB_GL_EXTENSION_FLAGS(ORB_COUNT)
#undef ORB_COUNT
    EXPECT_EQ(set, 2);
    EXPECT_EQ(table.GL_ARB_multitexture, 1);
    EXPECT_EQ(table.GL_EXT_bgra, 1);
    // The same table is used again on purpose: a second detection has to clear what the first one
    // set.
    table.DetectGLFlags("1.1.0", "GL_ARB_multitexturex");
    EXPECT_EQ(table.GL_ARB_multitexture, 0);
}

TEST(GLExtensions, VersionTextsSetTheVersionFlags) {
    const char* shaders = "GL_ARB_shader_objects GL_ARB_shading_language_100 GL_ARB_vertex_shader GL_ARB_fragment_shader";
    struct Case {
        const char* version;
        const char* extensions;
        int v12, v13, v14, v15, v20;
    };
    // OpenGL20 needs both a 2.x or later version text and the shader extensions: 2.1.2 alone stops
    // at OpenGL15. The 1.5.0 row expects OpenGL15 to stay 0 even with the shaders listed.
    const Case cases[] = {
        {"1.4.0", "", 1, 1, 1, 0, 0},   {"1.3", "", 1, 1, 0, 0, 0},         {"1.2.1", "", 1, 0, 0, 0, 0},
        {"1.1", "", 0, 0, 0, 0, 0},     {"1.5.0", shaders, 1, 1, 1, 0, 0},  {"2.1.2", "", 1, 1, 1, 1, 0},
        {"2.1.2", shaders, 1, 1, 1, 1, 1}, {"4.5 (Compatibility Profile)", shaders, 1, 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        CGLExtensions table;
        table.DetectGLFlags(c.version, c.extensions);
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ((std::vector<int>{table.OpenGL12, table.OpenGL13, table.OpenGL14, table.OpenGL15, table.OpenGL20}),
                  (std::vector<int>{c.v12, c.v13, c.v14, c.v15, c.v20}))
            << c.version;
    }
    CGLExtensions table;
    // Preset by hand so that a reset would show. The null version also keeps the extension text
    // from being read.
    table.OpenGL13 = 1;
    table.DetectGLFlags(nullptr, "GL_EXT_bgra");
    EXPECT_EQ(table.OpenGL13, 1); // no version text: nothing changes
    EXPECT_EQ(table.GL_EXT_bgra, 0);
}

// Offsets are counted in ints: WGL flags fill slots 0 to 11, GL flags 12 to 109, version flags 110
// to 114. Adding, removing or moving a flag shifts the later ones and fails here.
TEST(GLExtensions, TheFlagPartHasItsFixedLayout) {
    EXPECT_EQ(offsetof(CGLExtensions, WGL_ARB_buffer_region), 0u);
    EXPECT_EQ(offsetof(CGLExtensions, WGL_NV_render_texture_rectangle), 11 * sizeof(int));
    EXPECT_EQ(offsetof(CGLExtensions, GL_ARB_imaging), 12 * sizeof(int));
    EXPECT_EQ(offsetof(CGLExtensions, GL_SGIX_depth_texture), (12 + 97) * sizeof(int));
    EXPECT_EQ(offsetof(CGLExtensions, OpenGL12), 110 * sizeof(int));
    EXPECT_EQ(offsetof(CGLExtensions, OpenGL20), 114 * sizeof(int));
}

// The second word is one letter longer than WGL_EXT_swap_control, which makes it a near miss for
// the query below.
const char* WINAPI OnlyEXTString() { return "WGL_ARB_pixel_format WGL_EXT_swap_controlx"; }

TEST(GLExtensions, WGLQueriesUseTheEXTStringWithoutTheARBOne) {
    CGLExtensions table;
    // With no string function set yet, the query has to answer false rather than call through a
    // null pointer.
    EXPECT_FALSE(table.QueryWGLExtension("WGL_ARB_pixel_format"));
    table.wglGetExtensionsStringEXT = OnlyEXTString;
    EXPECT_TRUE(table.QueryWGLExtension("WGL_ARB_pixel_format"));
    EXPECT_FALSE(table.QueryWGLExtension("WGL_EXT_swap_control"));
    EXPECT_FALSE(table.QueryWGLExtension(""));
}

TEST(GLExtensions, TheLiveContextFillsTheTable) {
    LogCapture log;
    ASSERT_TRUE(UtilGL::RenderContext::Create(32, 24, 8));
    // A reference to the shared table, already filled by Create; the queries at the end go through
    // the same object.
    CGLExtensions& table = UtilGL::RenderContext::GetExtensions();
    // What the player checks for on Mesa's software renderer.
    EXPECT_EQ(table.OpenGL14, 1);
    EXPECT_EQ(table.GL_ARB_multitexture, 1);
    EXPECT_EQ(table.GL_ARB_texture_cube_map, 1);
    EXPECT_EQ(table.GL_ARB_vertex_program, 1);
    EXPECT_EQ(table.GL_ARB_fragment_program, 1);
    EXPECT_EQ(table.GL_EXT_framebuffer_object, 1);
    EXPECT_EQ(table.WGL_ARB_extensions_string, 1);
    EXPECT_EQ(table.WGL_ARB_pixel_format, 1);
    EXPECT_EQ(table.WGL_ARB_multisample, 1);
    // This clear flag is why wglCreatePbufferARB is expected to be null further down.
    EXPECT_EQ(table.WGL_ARB_pbuffer, 0);
    EXPECT_NE(table.wglChoosePixelFormatARB, nullptr);
    EXPECT_NE(table.glActiveTextureARB, nullptr);
    EXPECT_NE(table.glGenFramebuffersEXT, nullptr);
    // Families whose flag is clear stay unresolved, whatever GLX would hand out.
    EXPECT_EQ(table.GL_NV_register_combiners, 0);
    EXPECT_EQ(table.glCombinerParameterfvNV, nullptr);
    EXPECT_EQ(table.wglCreatePbufferARB, nullptr);
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    EXPECT_EQ(extensions, nullptr); // not current after Create
    CWindowGL window;
    ASSERT_NE(window.Create("ext", nullptr, 64, 64, false, 0), nullptr);
    // Makes a context current again before the live queries, since glGetString returns null
    // without one.
    ASSERT_TRUE(window.SetAsActiveWindow());
    EXPECT_TRUE(table.QueryGLExtension("GL_ARB_multitexture"));
    EXPECT_FALSE(table.QueryGLExtension("GL_ARB_multi"));
    EXPECT_FALSE(table.QueryGLExtension("GL_ARB_multitexture GL_EXT_bgra"));
    // The window goes before the render context it was created under.
    window.Destroy();
    UtilGL::RenderContext::Delete();
}

} // namespace
