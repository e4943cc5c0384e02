// EffectKit.cpp: blend names, matrices and meshes.
#include "effects/EffectKit.h"

#include <cmath>

// The stand-in defines APIENTRY before GL's header would.
#include "platform/win32/Win32Types.h"
#include <GL/gl.h>

#include "gl/Transforming.h"

namespace OrbEffects {

namespace {

// Supplies blend codes looked up by name, matrices, and indexed triangle meshes for drawing.
// Matrices hold their rows one after another, with the translation in elements 3, 7 and 11. The
// builders set only the elements they need, so they count on a new CMatrix being the identity. The
// mesh functions append vertices to parallel arrays, then index them as triangles; Mesh::Draw
// passes those arrays to OpenGL.
constexpr float kPi = 3.14159265358979f;

struct NamedBlend {
    const char* szName;
    BlendCodes codes;
};

// Codes: 0 zero, 1 one, 4 destination colour, 6 source alpha, 7 one minus source alpha.
constexpr NamedBlend kBlends[] = {
    {"none", {1, 0}},
    {"alpha", {6, 7}},
    {"add", {6, 1}},
    {"multiply", {4, 0}},
};

// A zero vector comes back unchanged, which avoids a division by zero, so callers can't assume the
// result has length 1.
CVector3 Normalized(const CVector3& v) {
    float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > 0.0f ? CVector3(v.x / length, v.y / length, v.z / length) : v;
}

CVector3 Cross(const CVector3& a, const CVector3& b) {
    return CVector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

float Dot(const CVector3& a, const CVector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Grows the three arrays together by 3, 3 and 2 floats. They must stay in step, because one index
// picks the same vertex from all of them.
void AddVertex(Mesh& mesh, float x, float y, float z, float nx, float ny, float nz, float u, float v) {
    mesh.positions.insert(mesh.positions.end(), {x, y, z});
    mesh.normals.insert(mesh.normals.end(), {nx, ny, nz});
    mesh.texcoords.insert(mesh.texcoords.end(), {u, v});
}

// Triangles over a (columns + 1) x (rows + 1) grid of vertices added row by row.
void AddGridIndices(Mesh& mesh, unsigned first, int columns, int rows) {
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            // A row holds columns + 1 vertices, one more than its cells. With 2 columns and first
            // 0, the cell at r = 1, c = 0 has a = 3 and b = 6, giving triangles 3 6 4 and 4 6 7.
            unsigned a = first + static_cast<unsigned>(r * (columns + 1) + c);
            unsigned b = a + static_cast<unsigned>(columns + 1);
            mesh.indices.insert(mesh.indices.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
    }
}

}  // namespace

// The match is exact, case included. For an unknown name *pOut keeps its old value.
bool BlendFromName(const std::string& strName, BlendCodes* pOut) {
    for (const NamedBlend& blend : kBlends) {
        if (strName == blend.szName) {
            *pOut = blend.codes;
            return true;
        }
    }
    return false;
}

void UseScreenSpace() {
    CMatrix ortho;
    ortho.m[0] = 2.0f;
    ortho.m[3] = -1.0f;
    // Negative, so that y grows downwards: 0 maps to 1, the top edge, and 1 maps to -1, the
    // bottom.
    ortho.m[5] = -2.0f;
    ortho.m[7] = 1.0f;
    ortho.m[10] = -1.0f;
    UtilGL::Transforming::SetMatrix(UtilGL::Transforming::MATRIX_PROJECTION, ortho);
    UtilGL::Transforming::ClearMatrix(UtilGL::Transforming::MATRIX_VIEW);
    UtilGL::Transforming::ClearMatrix(UtilGL::Transforming::MATRIX_WORLD);
}

CMatrix Perspective(float fFovYDegrees, float fAspect, float fNear, float fFar) {
    CMatrix p;
    // Dividing by 360 instead of 180 halves the angle while turning it into radians: 90 degrees
    // gives tan(45 degrees) = 1, so f is 1.
    const float f = 1.0f / std::tan(fFovYDegrees * kPi / 360.0f);
    p.m[0] = f / fAspect;
    p.m[5] = f;
    // Together with the next element this maps z = -fNear to depth -1 and z = -fFar to 1 after the
    // division by w. The two distances must differ.
    p.m[10] = (fFar + fNear) / (fNear - fFar);
    p.m[11] = 2.0f * fFar * fNear / (fNear - fFar);
    p.m[14] = -1.0f;
    // Replaces the identity's 1, so that w is -z alone and distant points shrink.
    p.m[15] = 0.0f;
    return p;
}

CMatrix LookAt(const CVector3& eye, const CVector3& target, const CVector3& up) {
    CVector3 f = Normalized(CVector3(target.x - eye.x, target.y - eye.y, target.z - eye.z));
    // The up vector must not be parallel to the view direction: the cross product would be zero,
    // and both s and u would vanish.
    CVector3 s = Normalized(Cross(f, up));
    // Needs no normalizing, since s and f are perpendicular unit vectors.
    CVector3 u = Cross(s, f);
    CMatrix m;
    const float rows[3][3] = {{s.x, s.y, s.z}, {u.x, u.y, u.z}, {-f.x, -f.y, -f.z}};
    for (int r = 0; r < 3; ++r) {
        CVector3 axis(rows[r][0], rows[r][1], rows[r][2]);
        m.m[r * 4 + 0] = axis.x;
        m.m[r * 4 + 1] = axis.y;
        m.m[r * 4 + 2] = axis.z;
        // Moves the eye to the origin. An eye at (0, 0, 5) looking at the origin gets -5 in the
        // last row of the loop, so the target lies at z = -5.
        m.m[r * 4 + 3] = -Dot(axis, eye);
    }
    return m;
}

CMatrix Rotation(float fDegrees, float ax, float ay, float az) {
    CVector3 a = Normalized(CVector3(ax, ay, az));
    // These are the terms of the axis-angle formula, which needs a unit axis. For 90 degrees about
    // y, element 2 becomes 1 and element 8 becomes -1, turning +z into +x.
    const float rad = fDegrees * kPi / 180.0f, c = std::cos(rad), s = std::sin(rad), t = 1.0f - c;
    CMatrix m;
    m.m[0] = t * a.x * a.x + c;
    m.m[1] = t * a.x * a.y - s * a.z;
    m.m[2] = t * a.x * a.z + s * a.y;
    m.m[4] = t * a.x * a.y + s * a.z;
    m.m[5] = t * a.y * a.y + c;
    m.m[6] = t * a.y * a.z - s * a.x;
    m.m[8] = t * a.x * a.z - s * a.y;
    m.m[9] = t * a.y * a.z + s * a.x;
    m.m[10] = t * a.z * a.z + c;
    return m;
}

CMatrix Translation(float x, float y, float z) {
    CMatrix m;
    m.m[3] = x;
    m.m[7] = y;
    m.m[11] = z;
    return m;
}

float ViewportAspect() {
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // The fallback of 1 keeps a viewport of zero width or height from causing a division by zero
    // here or in Perspective.
    return viewport[2] > 0 && viewport[3] > 0 ? static_cast<float>(viewport[2]) / viewport[3] : 1.0f;
}

void Mesh::Draw() const {
    if (Empty()) {
        return;
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    // OpenGL reads straight from the vectors during glDrawElements, so they must not change before
    // that call. The arrays are disabled afterwards so that later draws don't read through these
    // pointers.
    glVertexPointer(3, GL_FLOAT, 0, positions.data());
    glNormalPointer(GL_FLOAT, 0, normals.data());
    glTexCoordPointer(2, GL_FLOAT, 0, texcoords.data());
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_INT, indices.data());
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

Mesh Mesh::Sphere(float fRadius, int nSlices, int nStacks) {
    Mesh mesh;
    for (int stack = 0; stack <= nStacks; ++stack) {
        float v = static_cast<float>(stack) / nStacks, phi = v * kPi;
        // sin(pi) in floats is not 0: the last ring would be a circle of radius 1e-7, whose
        // sliver triangles give texture coordinates a slope of about 1e12 per pixel.
        float ringRadius = (stack == 0 || stack == nStacks) ? 0.0f : std::sin(phi);
        float ny = stack == 0 ? 1.0f : (stack == nStacks ? -1.0f : std::cos(phi));
        // Runs to nSlices inclusive: the seam's vertices are stored twice, once with u = 0 and
        // once with u = 1, so the texture doesn't run backwards across the last slice.
        for (int slice = 0; slice <= nSlices; ++slice) {
            float u = static_cast<float>(slice) / nSlices, theta = u * 2.0f * kPi;
            float nx = ringRadius * std::cos(theta), nz = -ringRadius * std::sin(theta);
            AddVertex(mesh, nx * fRadius, ny * fRadius, nz * fRadius, nx, ny, nz, u, 1.0f - v);
        }
    }
    // The grid's triangles with two corners on a pole have no area: they are left out.
    for (int stack = 0; stack < nStacks; ++stack) {
        for (int slice = 0; slice < nSlices; ++slice) {
            unsigned a = static_cast<unsigned>(stack * (nSlices + 1) + slice);
            unsigned b = a + static_cast<unsigned>(nSlices + 1);
            // In the first stack a and a + 1 both lie on the top pole; in the last, b and b + 1
            // lie on the bottom one. With 48 slices and 24 stacks, 48 * 23 * 2 = 2208 triangles
            // remain.
            if (stack > 0)
                mesh.indices.insert(mesh.indices.end(), {a, b, a + 1});
            if (stack < nStacks - 1)
                mesh.indices.insert(mesh.indices.end(), {a + 1, b, b + 1});
        }
    }
    return mesh;
}

Mesh Mesh::Torus(float fMajor, float fMinor, int nMajorSegments, int nMinorSegments) {
    Mesh mesh;
    for (int i = 0; i <= nMajorSegments; ++i) {
        float u = static_cast<float>(i) / nMajorSegments, a = u * 2.0f * kPi;
        for (int j = 0; j <= nMinorSegments; ++j) {
            float v = static_cast<float>(j) / nMinorSegments, b = v * 2.0f * kPi;
            float nx = std::cos(b) * std::cos(a), ny = std::sin(b), nz = -std::cos(b) * std::sin(a);
            // Centre of the tube at this angle; the normal points outwards from it, so adding
            // fMinor times the normal reaches the surface.
            float cx = fMajor * std::cos(a), cz = -fMajor * std::sin(a);
            AddVertex(mesh, cx + fMinor * nx, fMinor * ny, cz + fMinor * nz, nx, ny, nz, u * 4.0f, v);
        }
    }
    // The inner loop ran over the minor segments, so those are the columns. Swapping the two
    // counts would connect the wrong vertices.
    AddGridIndices(mesh, 0, nMinorSegments, nMajorSegments);
    return mesh;
}

Mesh Mesh::Cube(float h) {
    Mesh mesh;
    // Each face: its normal and two edge directions (right, up) seen from outside.
    const float faces[6][9] = {
        {0, 0, 1, 1, 0, 0, 0, 1, 0},  {0, 0, -1, -1, 0, 0, 0, 1, 0}, {1, 0, 0, 0, 0, -1, 0, 1, 0},
        {-1, 0, 0, 0, 0, 1, 0, 1, 0}, {0, 1, 0, 1, 0, 0, 0, 0, -1},  {0, -1, 0, 1, 0, 0, 0, 0, 1},
    };
    for (const auto& f : faces) {
        // Four new vertices per face, 24 in all, because faces meeting at a corner need different
        // normals there.
        unsigned first = static_cast<unsigned>(mesh.positions.size() / 3);
        for (int corner = 0; corner < 4; ++corner) {
            // Corners go round the face: (-1, -1), (1, -1), (1, 1), (-1, 1). That order lets the
            // two triangles below share the diagonal from first to first + 2.
            float su = (corner == 1 || corner == 2) ? 1.0f : -1.0f, sv = corner >= 2 ? 1.0f : -1.0f;
            AddVertex(mesh, h * (f[0] + su * f[3] + sv * f[6]), h * (f[1] + su * f[4] + sv * f[7]),
                      h * (f[2] + su * f[5] + sv * f[8]), f[0], f[1], f[2], (su + 1) * 0.5f, (sv + 1) * 0.5f);
        }
        mesh.indices.insert(mesh.indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
    }
    return mesh;
}

Mesh Mesh::Plane(float fHalfSize, float fRepeat) {
    Mesh mesh;
    const int n = 16;  // subdivided, so that per-vertex lighting shows the light's fall-off
    for (int r = 0; r <= n; ++r) {
        for (int c = 0; c <= n; ++c) {
            float u = static_cast<float>(c) / n, v = static_cast<float>(r) / n;
            AddVertex(mesh, (u * 2 - 1) * fHalfSize, 0, (v * 2 - 1) * fHalfSize, 0, 1, 0, u * fRepeat, v * fRepeat);
        }
    }
    AddGridIndices(mesh, 0, n, n);
    return mesh;
}

}  // namespace OrbEffects
