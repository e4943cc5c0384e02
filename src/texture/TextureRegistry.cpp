// TextureRegistry.cpp: named and flat texture handles, holder counts, first-loader records,
// the memory total and the active texture unit.
#include "texture/TextureRegistry.h"

#include "log/Logger.h"
#include "texture/RenderContextData.h"
#include "texture/TextureUnit.h"

namespace UtilGL::Texturing {

// The result tells the caller whether the image still has to be uploaded. True can also come with
// handle 0, so the handle needs its own check.
bool AcquireTexture(const std::string& name, GLuint* pHandle)
{
    TexturingInfo& info = TexturingData();
    const auto found = info.names.find(name);
    if (found != info.names.end()) {
        ++info.counts[found->second];
        *pHandle = found->second;
        return false;
    }
    GLuint handle = 0;
    glGenTextures(1, &handle);
    *pHandle = handle;
    if (handle != 0) {
        info.names.emplace(name, handle);
        info.counts[handle] = 1;
    }
    return true;
}

bool ReleaseTexture(GLuint handle)
{
    TexturingInfo& info = TexturingData();
    const auto count = info.counts.find(handle);
    if (count == info.counts.end())
        return false;
    // With two holders the count drops to 1 and the texture stays; the next call finds 1 and goes
    // on to delete it.
    if (count->second >= 2) {
        --count->second;
        return true;
    }
    CLogger::Instance().Write("\nDeleting texture object %d", static_cast<int>(handle));
    info.counts.erase(count);
    for (auto name = info.names.begin(); name != info.names.end(); ++name) {
        if (name->second == handle) {
            info.names.erase(name);
            // Erasing invalidates the iterator, so the loop must end here. A handle is entered
            // under one name at most; a flat texture has none and the loop finds nothing.
            break;
        }
    }
    // OpenGL may hand out the same number again, and RecordFirstLoader would then keep this old
    // record instead of the new one.
    info.records.erase(handle);
    glDeleteTextures(1, &handle);
    CLogger::Instance().Write(" OK.");
    return true;
}

void RegisterFlatTexture(GLuint handle)
{
    TexturingData().counts.emplace(handle, 1);
}

// Drops only the count; deleting the OpenGL texture is left to the caller.
void UnregisterFlatTexture(GLuint handle)
{
    TexturingData().counts.erase(handle);
}

void RecordFirstLoader(GLuint handle, const TextureRecord& record)
{
    TexturingData().records.emplace(handle, record);
}

// The pointer leads into the registry's own map, so it must not be kept past the handle's last
// ReleaseTexture or a reset.
const TextureRecord* FindRecord(GLuint handle)
{
    const TexturingInfo& info = TexturingData();
    const auto found = info.records.find(handle);
    return found == info.records.end() ? nullptr : &found->second;
}

bool AddTextureRef(GLuint handle)
{
    TexturingInfo& info = TexturingData();
    const auto count = info.counts.find(handle);
    if (count == info.counts.end())
        return false;
    ++count->second;
    return true;
}

void ResetTexturingInfo()
{
    // No texture is deleted: they belonged to the context that is gone.
    TexturingInfo& info = TexturingData();
    info.names.clear();
    info.counts.clear();
    info.records.clear();
    // A new context starts with unit 0 active, so storing the number is enough and no OpenGL call
    // is made.
    SetActiveTextureUnitRecord(0);
    info.memoryTotal = 0;
}

void AddTextureMemory(unsigned nBytes)
{
    TexturingData().memoryTotal += nBytes;
}

unsigned GetTextureMemoryUsage()
{
    return TexturingData().memoryTotal;
}

}  // namespace UtilGL::Texturing

namespace {

// Every render context creation empties the registry.
const struct LendTheReset {
    // Runs during static initialisation, so GetContextObjectHandlers must already work then. The
    // context code reaches the reset through this pointer.
    LendTheReset() { GetContextObjectHandlers().resetTexturingInfo = &UtilGL::Texturing::ResetTexturingInfo; }
} kLendTheReset;

}  // namespace
