// EffectKit.h: what the shipped effects share: blend modes by name, the matrices they load
// (screen space, perspective, a camera), and meshes drawn from client arrays.
//
// Every effect states the matrices and render states it needs before it draws (through
// UtilGL::Transforming and GLUtil::States), so effects never depend on one another's order.
#pragma once

#include <string>
#include <vector>

#include "gl/Matrix.h"
#include "gl/Vector3.h"

namespace OrbEffects {

// Source and destination blend codes of GLUtil::States (SRCBLEND/DSTBLEND).
struct BlendCodes {
    unsigned src = 1;
    unsigned dst = 0;
};

// "none", "alpha", "add", "multiply"; false for any other name.
bool BlendFromName(const std::string& strName, BlendCodes* pOut);

// Projection, view and world for drawing in viewport fractions: (0, 0) the top-left corner,
// (1, 1) the bottom-right one.
void UseScreenSpace();

CMatrix Perspective(float fFovYDegrees, float fAspect, float fNear, float fFar);
CMatrix LookAt(const CVector3& eye, const CVector3& target, const CVector3& up);
// A rotation of fDegrees about an axis, counter-clockwise looking down the axis.
CMatrix Rotation(float fDegrees, float ax, float ay, float az);
CMatrix Translation(float x, float y, float z);

// Width over height of the current viewport (1 when it is empty).
float ViewportAspect();

// A triangle mesh with normals and texture coordinates.
struct Mesh {
    std::vector<float> positions;  // x, y, z
    std::vector<float> normals;    // x, y, z
    std::vector<float> texcoords;  // u, v
    std::vector<unsigned> indices; // triangles

    void Draw() const;
    bool Empty() const { return indices.empty(); }

    static Mesh Sphere(float fRadius, int nSlices, int nStacks);
    static Mesh Torus(float fMajor, float fMinor, int nMajorSegments, int nMinorSegments);
    static Mesh Cube(float fHalfSize);
    // A square in the XZ plane facing up, its texture repeated fRepeat times.
    static Mesh Plane(float fHalfSize, float fRepeat);
};

}  // namespace OrbEffects
