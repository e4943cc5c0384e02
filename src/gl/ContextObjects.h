// ContextObjects.h: what CUtilGL keeps for the texture subsystem per render context: the
// texturing info, the frame buffer objects by handle and the shadow-mapping targets.
//
// gl holds their data (CUtilGL's member order is shared with plugins) but not their
// operations, which are the texture subsystem's, one layer up. Each texture file that puts
// objects here lends gl, in a program that links it, what creating or deleting the render
// context and the end of the process do with them; a program that links none has none.
#pragma once

#include <deque>
#include <map>
#include <string>

// The stand-in first: it defines APIENTRY before GL's header would.
#include "platform/win32/Win32Types.h"

#include <GL/gl.h>

class CFBO;

namespace UtilGL::Texturing {

class CTexture2D;
class CTextureDepth;

// What the first loader of a handle found, copied so that a later load of the same name
// never reads a texture object that may already be destroyed.
struct TextureRecord {
    int width = 0;
    int height = 0;
    bool flat = false;
    bool hasAlpha = false;
};

struct TexturingInfo {
    std::map<std::string, GLuint> names;     // byte-exact keys: case and separators matter
    std::map<GLuint, int> counts;            // every registered handle, named or flat
    std::map<GLuint, TextureRecord> records;  // named handles once their first load completed
    unsigned memoryTotal = 0;                 // bytes uploaded since the last reset; never lowered
};

}  // namespace UtilGL::Texturing

namespace UtilGL::FBO {

struct FBORegistry {
    FBORegistry() = default;
    FBORegistry(const FBORegistry&) = delete;
    FBORegistry& operator=(const FBORegistry&) = delete;
    // At process exit the render context is gone: objects still registered then are freed
    // without OpenGL calls.
    ~FBORegistry();

    int nextHandle = 1;
    int boundHandle = 0;
    std::map<int, CFBO*> objects;  // owned
    std::deque<int> handleQueue;   // for plugins; the host never adds to it
};

}  // namespace UtilGL::FBO

struct ShadowMapObjects {
    int depthFBO = 0;    // depth-map size, colour buffer, no depth or stencil
    int blurFBO = 0;     // colour-texture size, depth buffer only: bound with a texture
    int accumFBO = 0;    // as the blur FBO
    UtilGL::Texturing::CTextureDepth* depthTexture = nullptr;  // owned
    UtilGL::Texturing::CTexture2D* blurTexture = nullptr;      // owned, flat black
    UtilGL::Texturing::CTexture2D* accumTexture = nullptr;     // owned, flat black
};

// The texture subsystem's operations that the render context and the registry's destructor
// call; a null one has nothing to do in this program.
struct ContextObjectHandlers {
    void (*resetTexturingInfo)() = nullptr;                  // a new context: the old one's names are gone
    bool (*resetFBOs)() = nullptr;                           // and so are its frame buffer objects
    bool (*freeShadowMapping)() = nullptr;                   // the context is about to be deleted
    void (*discardFBOs)(UtilGL::FBO::FBORegistry&) = nullptr;  // process exit, no OpenGL calls
};

// This library's handlers: a plugin library has its own, which nothing calls.
ContextObjectHandlers& GetContextObjectHandlers();
