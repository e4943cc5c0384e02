// Matrix.cpp: CMatrix products, transforms of points and the matrices the transforms build.
#include "gl/Matrix.h"

#include <cmath>

void CMatrix::SetIdentity() {
    for (int i = 0; i < 16; ++i)
        m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

CMatrix CMatrix::operator*(const CMatrix& other) const {
    CMatrix result;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += m[row * 4 + k] * other.m[k * 4 + column];
            result.m[row * 4 + column] = sum;
        }
    return result;
}

CMatrix CMatrix::Transposed() const {
    CMatrix result;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            result.m[column * 4 + row] = m[row * 4 + column];
    return result;
}

// Equal to T * M for the affine matrices of the layer (bottom row 0, 0, 0, 1).
void CMatrix::Translate(float tx, float ty, float tz) {
    m[3] += tx;
    m[7] += ty;
    m[11] += tz;
}

void CMatrix::Rotate(float fAngle) { *this = RotationMatrix(fAngle, 0.0f, 0.0f, 1.0f) * *this; }

void CMatrix::Scale(float sx, float sy, float sz) {
    CMatrix scale;
    scale.m[0] = sx;
    scale.m[5] = sy;
    scale.m[10] = sz;
    *this = scale * *this;
}

void CMatrix::TransformPoint(CVector3& point) const {
    const float x = point.x, y = point.y, z = point.z;
    point.x = m[0] * x + m[1] * y + m[2] * z + m[3];
    point.y = m[4] * x + m[5] * y + m[6] * z + m[7];
    point.z = m[8] * x + m[9] * y + m[10] * z + m[11];
}

// The transpose of the rotation matrix of the unit quaternion: for the Z axis the rows are
// (cos, sin, 0, 0), (-sin, cos, 0, 0), (0, 0, 1, 0), (0, 0, 0, 1).
CMatrix CMatrix::RotationMatrix(float fAngle, float ax, float ay, float az) {
    const float length = std::sqrt(ax * ax + ay * ay + az * az);
    if (length > 0.0f) {
        ax /= length;
        ay /= length;
        az /= length;
    }
    const float h = fAngle * 0.5f * 0.017453292f;
    const float s = std::sin(h);
    const float w = std::cos(h), x = s * ax, y = s * ay, z = s * az;
    CMatrix r;
    // Standard matrix of the quaternion, stored transposed.
    r.m[0] = 1 - 2 * (y * y + z * z);
    r.m[4] = 2 * (x * y - w * z);
    r.m[8] = 2 * (x * z + w * y);
    r.m[1] = 2 * (x * y + w * z);
    r.m[5] = 1 - 2 * (x * x + z * z);
    r.m[9] = 2 * (y * z - w * x);
    r.m[2] = 2 * (x * z - w * y);
    r.m[6] = 2 * (y * z + w * x);
    r.m[10] = 1 - 2 * (x * x + y * y);
    return r;
}
