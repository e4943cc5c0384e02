// GLExtensionTable.cpp: the host's extension table, apart from the loader that fills it, so
// that the OpenGL data a plugin library holds takes the table without the loader.
#include "gl/GLExtensions.h"

CGLExtensions& GetGLExtensionTable() {
    static CGLExtensions table;
    return table;
}
