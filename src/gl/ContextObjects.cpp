// ContextObjects.cpp: the texture subsystem's handlers that the render context calls, and
// the frame buffer object registry's end.
#include "gl/ContextObjects.h"

ContextObjectHandlers& GetContextObjectHandlers() {
    // Set from the static initialisers of texture files: a function-local object is made
    // before the first of them asks for it.
    static ContextObjectHandlers handlers;
    return handlers;
}

UtilGL::FBO::FBORegistry::~FBORegistry() {
    if (!objects.empty() && GetContextObjectHandlers().discardFBOs)
        GetContextObjectHandlers().discardFBOs(*this);
}
