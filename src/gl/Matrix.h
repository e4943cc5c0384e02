// Matrix.h: CMatrix, a 4x4 float matrix in row-major order: element (row, column) at
// row*4 + column. Points are column vectors (p' = M p), so the translation sits in
// elements 3, 7 and 11. OpenGL stores column-major: upload the Transposed() copy.
// Translate, Rotate and Scale pre-multiply: the new transform applies after the others.
#pragma once

#include "gl/Vector3.h"

class CMatrix {
public:
    float m[16];

    CMatrix() { SetIdentity(); }

    void SetIdentity();
    CMatrix operator*(const CMatrix& other) const;
    CMatrix Transposed() const;

    void Translate(float tx, float ty, float tz);
    void Rotate(float fAngle); // degrees, about the Z axis
    void Scale(float sx, float sy, float sz);
    // p <- M (x, y, z, 1), without division by w.
    void TransformPoint(CVector3& point) const;

    // Rotation by fAngle degrees about the (normalised) axis.
    static CMatrix RotationMatrix(float fAngle, float ax, float ay, float az);
};
