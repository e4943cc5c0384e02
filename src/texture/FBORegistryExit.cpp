// FBORegistryExit.cpp: the registry's destructor, apart from the handles' operations: every
// process holds a registry (in CUtilGL), but only what creates frame buffer objects needs
// their code.
#include "texture/FBO.h"
#include "texture/FBORegistry.h"

namespace UtilGL::FBO {

FBORegistry::~FBORegistry()
{
    for (auto& entry : objects)
        delete entry.second;
}

}  // namespace UtilGL::FBO
