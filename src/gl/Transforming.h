// Transforming.h: UtilGL::Transforming, loading OpenGL's matrices from CMatrix values, and
// turning a point given in viewport fractions back into object space.
//
// The modelview matrix is kept as two factors in CUtilGL, world and view; setting either
// uploads view * world, so OpenGL's modelview always equals their product.
#pragma once

#include "gl/Matrix.h"
#include "gl/Vector3.h"

namespace UtilGL::Transforming {

enum EMatrixType { MATRIX_WORLD = 0, MATRIX_VIEW = 1, MATRIX_PROJECTION = 2, MATRIX_TEXTURE = 3 };

// False for any other type. The matrix mode is left at the one selected.
bool SetMatrix(int nType, const CMatrix& matrix);
bool ClearMatrix(int nType);
// v holds (x, y, depth) with x and y fractions of the viewport from its top-left corner;
// it is replaced by the object-space point under the current matrices.
bool Unproject(CVector3& v);

} // namespace UtilGL::Transforming
