// TextureRegistry.h: the texturing info of the render context: which image names are loaded
// under which OpenGL texture, how many texture objects hold each one, what the first loader
// found, and the texture memory total.
//
// The data live in the process-wide CUtilGL, which plugin libraries share, so textures
// loaded by the host and by plugins meet in one registry. Every render context creation
// empties it (the old context's textures are gone with it).
#pragma once

#include <map>
#include <string>

// The stand-in first: it defines APIENTRY before GL's header would.
#include "platform/win32/Win32Types.h"

#include <GL/gl.h>

namespace UtilGL::Texturing {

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

// True when a new handle was generated for the name (out handle 0 when OpenGL gave none,
// and then nothing is registered); false when the name was loaded already, whose holder
// count then rises by one.
bool AcquireTexture(const std::string& name, GLuint* pHandle);

// Drops one holder; the last one deletes the OpenGL texture and every entry of the handle.
// False when the handle is not registered.
bool ReleaseTexture(GLuint handle);

// A flat texture enters with one holder and no name.
void RegisterFlatTexture(GLuint handle);
// A flat texture deleted by its owner leaves the registry with it.
void UnregisterFlatTexture(GLuint handle);

// The first record of a handle stays; later ones are ignored.
void RecordFirstLoader(GLuint handle, const TextureRecord& record);
const TextureRecord* FindRecord(GLuint handle);

// One more holder of a registered handle; false when it is not registered.
bool AddTextureRef(GLuint handle);

void ResetTexturingInfo();

void AddTextureMemory(unsigned nBytes);
unsigned GetTextureMemoryUsage();

}  // namespace UtilGL::Texturing
