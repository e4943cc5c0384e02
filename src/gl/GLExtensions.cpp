/*
 * Turns the version and extension texts of the current context into flags, then looks up the
 * functions that those flags announce. Control runs from InitExtensions through DetectGLFlags to
 * ResolveGLEntryPoints, and that order matters because the second step reads only what the first
 * one stored. The WGL half follows with its own text, which it can ask for only after looking up
 * the function that returns it. Both halves share the whole-word search and write straight into
 * the table's members.
 */
#include "gl/GLExtensions.h"

#include <cstring>

namespace {

// F is deduced from the member passed in, so one template serves pointers of different signatures.
// The result overwrites the member even when the lookup gives null.
template <typename F>
void Resolve(F& pointer, const char* szName) {
    pointer = reinterpret_cast<F>(reinterpret_cast<void (*)()>(wglGetProcAddress(szName)));
}

} // namespace

// Tries each place where strstr finds the name until one is bounded on both sides. Searching
// "GL_EXT_texture3D GL_EXT_texture" for "GL_EXT_texture" rejects the first hit, which is followed
// by '3', and accepts the second, which ends at the terminator. A null list counts as empty.
bool CGLExtensions::ContainsWholeWord(const char* szList, const char* szName) {
    if (!szList || !szName || !szName[0] || std::strchr(szName, ' '))
        return false;
    const size_t length = std::strlen(szName);
    for (const char* hit = std::strstr(szList, szName); hit; hit = std::strstr(hit + 1, szName)) {
        // The comparison with szList comes first, so that hit[-1] is not read when the hit is at
        // the very start of the text.
        bool startsWord = hit == szList || hit[-1] == ' ';
        bool endsWord = hit[length] == ' ' || hit[length] == '\0';
        if (startsWord && endsWord)
            return true;
    }
    return false;
}

// The name is checked before OpenGL is called, so an unusable one costs no query. Without a
// current context glGetString gives null, which the search answers with false.
bool CGLExtensions::QueryGLExtension(const char* szName) const {
    if (!szName || !szName[0] || std::strchr(szName, ' '))
        return false;
    return ContainsWholeWord(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)), szName);
}

// Depends on InitWGLExtensions having looked up the two string functions. The ARB form is
// preferred and takes the current device context; the EXT form takes none. With neither, list
// stays null and the answer is false.
bool CGLExtensions::QueryWGLExtension(const char* szName) const {
    if (!szName || !szName[0] || std::strchr(szName, ' '))
        return false;
    const char* list = nullptr;
    if (wglGetExtensionsStringARB)
        list = wglGetExtensionsStringARB(wglGetCurrentDC());
    else if (wglGetExtensionsStringEXT)
        list = wglGetExtensionsStringEXT();
    return ContainsWholeWord(list, szName);
}

void CGLExtensions::DetectGLFlags(const char* szVersion, const char* szExtensions) {
    if (!szVersion)
        return;
    // Clearing comes after the null check, so a missing version text keeps the old flags, while a
    // valid one leaves nothing over from an earlier context.
    OpenGL12 = OpenGL13 = OpenGL14 = OpenGL15 = OpenGL20 = 0;
    // Only the first character is compared, so "2.1" and "4.6" both take this branch.
    if (szVersion[0] >= '2') {
        OpenGL12 = OpenGL13 = OpenGL14 = OpenGL15 = 1;
        // The version number alone is not enough here: if one of the four shader extensions is not
        // listed, OpenGL20 stays 0 while the 1.x flags are set, and the 2.0 functions are not
        // looked up.
        OpenGL20 = ContainsWholeWord(szExtensions, "GL_ARB_shader_objects") &&
                   ContainsWholeWord(szExtensions, "GL_ARB_shading_language_100") &&
                   ContainsWholeWord(szExtensions, "GL_ARB_vertex_shader") &&
                   ContainsWholeWord(szExtensions, "GL_ARB_fragment_shader");
    } else if (szVersion[0] == '1' && szVersion[1] != '\0') {
        // The test of szVersion[1] above keeps this index within the text, at worst on its
        // terminator. "1.3.0" gives '3', which sets OpenGL12 and OpenGL13 and leaves OpenGL14 at
        // 0.
        char minor = szVersion[2];
        OpenGL12 = minor >= '2';
        OpenGL13 = minor >= '3';
        OpenGL14 = minor >= '4';
    }
// The list supplies each name once, and it serves as both the member to set and the text to search
// for, so the two cannot differ. A null extension text sets these flags to 0.
#define ORB_DETECT(name) name = ContainsWholeWord(szExtensions, #name) ? 1 : 0;
    ORB_GL_EXTENSION_FLAGS(ORB_DETECT)
#undef ORB_DETECT
}

// Must run after DetectGLFlags. A family whose flag is 0 is skipped, not cleared, so its pointers
// keep what they held before.
void CGLExtensions::ResolveGLEntryPoints() {
// The lists also carry a result type and parameters for the declarations in the class; a lookup
// needs only the name.
#define ORB_RESOLVE(name, result, parameters) Resolve(name, #name);
// The family is itself a macro that applies ORB_RESOLVE to its entries. The flag may be a whole
// condition, which lets one group depend on several extensions.
#define ORB_RESOLVE_IF(flag, family) \
    if (flag) {                      \
        family(ORB_RESOLVE)          \
    }
    // The version sets add up: a "1.4" context has three flags set and so resolves the 1.2, 1.3
    // and 1.4 sets.
    ORB_RESOLVE_IF(OpenGL12, ORB_GL_ENTRY_POINTS_VERSION_1_2)
    ORB_RESOLVE_IF(OpenGL13, ORB_GL_ENTRY_POINTS_VERSION_1_3)
    ORB_RESOLVE_IF(OpenGL14, ORB_GL_ENTRY_POINTS_VERSION_1_4)
    // There is no separate 1.5 set; 2.0 needs both flags.
    ORB_RESOLVE_IF(OpenGL15 && OpenGL20, ORB_GL_ENTRY_POINTS_VERSION_2_0)
    ORB_RESOLVE_IF(GL_ARB_imaging, ORB_GL_ENTRY_POINTS_ARB_imaging)
    ORB_RESOLVE_IF(GL_ARB_fragment_program, ORB_GL_ENTRY_POINTS_ARB_fragment_program)
    ORB_RESOLVE_IF(GL_ARB_matrix_palette, ORB_GL_ENTRY_POINTS_ARB_matrix_palette)
    ORB_RESOLVE_IF(GL_ARB_multisample, ORB_GL_ENTRY_POINTS_ARB_multisample)
    ORB_RESOLVE_IF(GL_ARB_multitexture, ORB_GL_ENTRY_POINTS_ARB_multitexture)
    ORB_RESOLVE_IF(GL_ARB_point_parameters, ORB_GL_ENTRY_POINTS_ARB_point_parameters)
    ORB_RESOLVE_IF(GL_ARB_texture_compression, ORB_GL_ENTRY_POINTS_ARB_texture_compression)
    ORB_RESOLVE_IF(GL_ARB_transpose_matrix, ORB_GL_ENTRY_POINTS_ARB_transpose_matrix)
    ORB_RESOLVE_IF(GL_ARB_vertex_blend, ORB_GL_ENTRY_POINTS_ARB_vertex_blend)
    ORB_RESOLVE_IF(GL_ARB_vertex_program, ORB_GL_ENTRY_POINTS_ARB_vertex_program)
    ORB_RESOLVE_IF(GL_ARB_window_pos, ORB_GL_ENTRY_POINTS_ARB_window_pos)
    ORB_RESOLVE_IF(GL_EXT_blend_color, ORB_GL_ENTRY_POINTS_EXT_blend_color)
    ORB_RESOLVE_IF(GL_EXT_blend_func_separate, ORB_GL_ENTRY_POINTS_EXT_blend_func_separate)
    ORB_RESOLVE_IF(GL_EXT_blend_minmax, ORB_GL_ENTRY_POINTS_EXT_blend_minmax)
    ORB_RESOLVE_IF(GL_EXT_compiled_vertex_array, ORB_GL_ENTRY_POINTS_EXT_compiled_vertex_array)
    ORB_RESOLVE_IF(GL_EXT_cull_vertex, ORB_GL_ENTRY_POINTS_EXT_cull_vertex)
    ORB_RESOLVE_IF(GL_EXT_draw_range_elements, ORB_GL_ENTRY_POINTS_EXT_draw_range_elements)
    ORB_RESOLVE_IF(GL_EXT_fog_coord, ORB_GL_ENTRY_POINTS_EXT_fog_coord)
    ORB_RESOLVE_IF(GL_EXT_framebuffer_object, ORB_GL_ENTRY_POINTS_EXT_framebuffer_object)
    ORB_RESOLVE_IF(GL_EXT_multi_draw_arrays, ORB_GL_ENTRY_POINTS_EXT_multi_draw_arrays)
    ORB_RESOLVE_IF(GL_EXT_point_parameters, ORB_GL_ENTRY_POINTS_EXT_point_parameters)
    ORB_RESOLVE_IF(GL_EXT_secondary_color, ORB_GL_ENTRY_POINTS_EXT_secondary_color)
    ORB_RESOLVE_IF(GL_EXT_stencil_two_side, ORB_GL_ENTRY_POINTS_EXT_stencil_two_side)
    ORB_RESOLVE_IF(GL_EXT_vertex_shader, ORB_GL_ENTRY_POINTS_EXT_vertex_shader)
    ORB_RESOLVE_IF(GL_EXT_vertex_weighting, ORB_GL_ENTRY_POINTS_EXT_vertex_weighting)
    ORB_RESOLVE_IF(GL_ATI_draw_buffers, ORB_GL_ENTRY_POINTS_ATI_draw_buffers)
    ORB_RESOLVE_IF(GL_ATI_element_array, ORB_GL_ENTRY_POINTS_ATI_element_array)
    ORB_RESOLVE_IF(GL_ATI_envmap_bumpmap, ORB_GL_ENTRY_POINTS_ATI_envmap_bumpmap)
    ORB_RESOLVE_IF(GL_ATI_fragment_shader, ORB_GL_ENTRY_POINTS_ATI_fragment_shader)
    ORB_RESOLVE_IF(GL_ATI_map_object_buffer, ORB_GL_ENTRY_POINTS_ATI_map_object_buffer)
    ORB_RESOLVE_IF(GL_ATI_pn_triangles, ORB_GL_ENTRY_POINTS_ATI_pn_triangles)
    ORB_RESOLVE_IF(GL_ATI_separate_stencil, ORB_GL_ENTRY_POINTS_ATI_separate_stencil)
    ORB_RESOLVE_IF(GL_ATI_vertex_array_object, ORB_GL_ENTRY_POINTS_ATI_vertex_array_object)
    ORB_RESOLVE_IF(GL_ATI_vertex_attrib_array_object, ORB_GL_ENTRY_POINTS_ATI_vertex_attrib_array_object)
    ORB_RESOLVE_IF(GL_ATI_vertex_streams, ORB_GL_ENTRY_POINTS_ATI_vertex_streams)
    ORB_RESOLVE_IF(GL_NV_element_array, ORB_GL_ENTRY_POINTS_NV_element_array)
    ORB_RESOLVE_IF(GL_NV_fence, ORB_GL_ENTRY_POINTS_NV_fence)
    ORB_RESOLVE_IF(GL_NV_fragment_program, ORB_GL_ENTRY_POINTS_NV_fragment_program)
    ORB_RESOLVE_IF(GL_NV_half_float, ORB_GL_ENTRY_POINTS_NV_half_float)
    // Half-float groups that extend another extension's calls need that one as well.
    ORB_RESOLVE_IF(GL_NV_half_float && (GL_ARB_multitexture || OpenGL13),
                   ORB_GL_ENTRY_POINTS_NV_half_float_MULTITEXTURE)
    ORB_RESOLVE_IF(GL_NV_half_float && GL_EXT_fog_coord, ORB_GL_ENTRY_POINTS_NV_half_float_FOG_COORD)
    ORB_RESOLVE_IF(GL_NV_half_float && GL_EXT_secondary_color, ORB_GL_ENTRY_POINTS_NV_half_float_SECONDARY_COLOR)
    ORB_RESOLVE_IF(GL_NV_half_float && GL_EXT_vertex_weighting, ORB_GL_ENTRY_POINTS_NV_half_float_VERTEX_WEIGHT)
    ORB_RESOLVE_IF(GL_NV_half_float && GL_NV_vertex_program, ORB_GL_ENTRY_POINTS_NV_half_float_VERTEX_ATTRIB)
    ORB_RESOLVE_IF(GL_NV_occlusion_query, ORB_GL_ENTRY_POINTS_NV_occlusion_query)
    ORB_RESOLVE_IF(GL_NV_pixel_data_range, ORB_GL_ENTRY_POINTS_NV_pixel_data_range)
    ORB_RESOLVE_IF(GL_NV_point_sprite, ORB_GL_ENTRY_POINTS_NV_point_sprite)
    ORB_RESOLVE_IF(GL_NV_primitive_restart, ORB_GL_ENTRY_POINTS_NV_primitive_restart)
    ORB_RESOLVE_IF(GL_NV_register_combiners, ORB_GL_ENTRY_POINTS_NV_register_combiners)
    ORB_RESOLVE_IF(GL_NV_register_combiners2, ORB_GL_ENTRY_POINTS_NV_register_combiners2)
    ORB_RESOLVE_IF(GL_NV_vertex_array_range, ORB_GL_ENTRY_POINTS_NV_vertex_array_range)
    ORB_RESOLVE_IF(GL_NV_vertex_program, ORB_GL_ENTRY_POINTS_NV_vertex_program)
#undef ORB_RESOLVE_IF
#undef ORB_RESOLVE
    if (GL_NV_vertex_array_range) {
        // These two are WGL functions, but the OpenGL flag decides on them, so they are resolved
        // here and not in InitWGLExtensions.
        Resolve(wglAllocateMemoryNV, "wglAllocateMemoryNV");
        Resolve(wglFreeMemoryNV, "wglFreeMemoryNV");
    }
}

void CGLExtensions::InitWGLExtensions() {
    // These come first and without a condition, because QueryWGLExtension has no list to search
    // until one of them is resolved.
    Resolve(wglGetExtensionsStringARB, "wglGetExtensionsStringARB");
    Resolve(wglGetExtensionsStringEXT, "wglGetExtensionsStringEXT");
    // These two flags follow from the pointers themselves, not from a search of the list.
    WGL_ARB_extensions_string = wglGetExtensionsStringARB ? 1 : 0;
    WGL_EXT_extensions_string = wglGetExtensionsStringEXT ? 1 : 0;
#define ORB_QUERY(name) name = QueryWGLExtension(#name) ? 1 : 0;
    ORB_QUERY(WGL_ARB_buffer_region)
    ORB_QUERY(WGL_ARB_make_current_read)
    ORB_QUERY(WGL_ARB_multisample)
    ORB_QUERY(WGL_ARB_pbuffer)
    ORB_QUERY(WGL_ARB_pixel_format)
    ORB_QUERY(WGL_ARB_render_texture)
    ORB_QUERY(WGL_ATI_pixel_format_float)
    ORB_QUERY(WGL_EXT_swap_control)
    ORB_QUERY(WGL_NV_render_depth_texture)
    ORB_QUERY(WGL_NV_render_texture_rectangle)
#undef ORB_QUERY
    if (WGL_ARB_make_current_read) {
        // The groups from here on read the flags just queried, so they must stay below the
        // queries.
        Resolve(wglMakeContextCurrentARB, "wglMakeContextCurrentARB");
        Resolve(wglGetCurrentReadDCARB, "wglGetCurrentReadDCARB");
    }
    if (WGL_EXT_swap_control) {
        Resolve(wglSwapIntervalEXT, "wglSwapIntervalEXT");
        Resolve(wglGetSwapIntervalEXT, "wglGetSwapIntervalEXT");
    }
    if (WGL_ARB_render_texture) {
        Resolve(wglBindTexImageARB, "wglBindTexImageARB");
        Resolve(wglReleaseTexImageARB, "wglReleaseTexImageARB");
        Resolve(wglSetPbufferAttribARB, "wglSetPbufferAttribARB");
    }
    if (WGL_ARB_pixel_format) {
        Resolve(wglGetPixelFormatAttribivARB, "wglGetPixelFormatAttribivARB");
        Resolve(wglGetPixelFormatAttribfvARB, "wglGetPixelFormatAttribfvARB");
        Resolve(wglChoosePixelFormatARB, "wglChoosePixelFormatARB");
    }
    if (WGL_ARB_pbuffer) {
        Resolve(wglCreatePbufferARB, "wglCreatePbufferARB");
        Resolve(wglGetPbufferDCARB, "wglGetPbufferDCARB");
        Resolve(wglReleasePbufferDCARB, "wglReleasePbufferDCARB");
        Resolve(wglDestroyPbufferARB, "wglDestroyPbufferARB");
        Resolve(wglQueryPbufferARB, "wglQueryPbufferARB");
    }
    // Like the WGL groups above, this one depends on its own flag alone, so their order among
    // themselves does not matter.
    if (WGL_ARB_buffer_region) {
        Resolve(wglCreateBufferRegionARB, "wglCreateBufferRegionARB");
        Resolve(wglDeleteBufferRegionARB, "wglDeleteBufferRegionARB");
        Resolve(wglSaveBufferRegionARB, "wglSaveBufferRegionARB");
        Resolve(wglRestoreBufferRegionARB, "wglRestoreBufferRegionARB");
    }
}

bool CGLExtensions::InitExtensions() {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // Without a version text the OpenGL flags and pointers stay as they were, yet the WGL half
    // still runs and the result is still true. Callers therefore learn what is available from the
    // flags, not from the return value.
    if (version) {
        DetectGLFlags(version, reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)));
        ResolveGLEntryPoints();
    }
    InitWGLExtensions();
    return true;
}
