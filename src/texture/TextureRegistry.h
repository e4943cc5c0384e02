// TextureRegistry.h: the texturing info of the render context: which image names are loaded
// under which OpenGL texture, how many texture objects hold each one, what the first loader
// found, and the texture memory total.
//
// The data (gl/ContextObjects.h) live in the process-wide CUtilGL, which plugin libraries
// share, so textures loaded by the host and by plugins meet in one registry. Every render
// context creation empties it (the old context's textures are gone with it).
#pragma once

#include <string>

#include "gl/ContextObjects.h"

namespace UtilGL::Texturing {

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
