// The math types: row-major storage, pre-multiplying transforms, the rotation convention.
#include <gtest/gtest.h>

#include <cmath>

#include "gl/Matrix.h"

namespace {

// The tolerance absorbs float rounding in the sine, cosine and products.
void ExpectPoint(const CVector3& p, float x, float y, float z) {
    EXPECT_NEAR(p.x, x, 1e-5f);
    EXPECT_NEAR(p.y, y, 1e-5f);
    EXPECT_NEAR(p.z, z, 1e-5f);
}

TEST(Matrix, ZRotationHasTheDocumentedRows) {
    // Degrees become radians here: 30 gives about 0.5236, with cosine 0.866 and sine 0.5.
    const float t = 30.0f * 0.017453292f;
    CMatrix r = CMatrix::RotationMatrix(30.0f, 0, 0, 2); // the axis is normalised
    const float expected[16] = {std::cos(t), std::sin(t), 0, 0, -std::sin(t), std::cos(t), 0, 0,
                                0,           0,           1, 0, 0,            0,           0, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(r.m[i], expected[i], 1e-6f) << i;
}

TEST(Matrix, TransformsApplyInTheOrderCalled) {
    CMatrix m;
    m.Translate(1, 0, 0);
    // The order shows in x: scaling first would give 2 and then 3 after the move, not 4.
    m.Scale(2, 3, 4);
    CVector3 p(1, 1, 1);
    m.TransformPoint(p);
    // First moved to (2, 1, 1), then scaled.
    ExpectPoint(p, 4, 3, 4);

    CMatrix r;
    r.Rotate(90.0f);
    r.Translate(0, 0, 5);
    // The second row of a 90 degree turn is (-1, 0, 0), so (1, 0, 0) goes to (0, -1, 0) before the
    // move adds 5 to z.
    CVector3 q(1, 0, 0);
    r.TransformPoint(q);
    ExpectPoint(q, 0, -1, 5);
}

TEST(Matrix, ProductAndTransposeAreOrdinary) {
    CMatrix a, b;
    for (int i = 0; i < 16; ++i) {
        a.m[i] = float(i);
        b.m[i] = float(16 - i);
    }
    CMatrix p = a * b;
    // Row 0 of a times column 0 of b, 40 in all. Small whole numbers are exact in float, so no
    // tolerance is needed.
    EXPECT_EQ(p.m[0], 0 * 16 + 1 * 12 + 2 * 8 + 3 * 4);
    EXPECT_EQ(p.m[7], 4 * 13 + 5 * 9 + 6 * 5 + 7 * 1);
    CMatrix t = a.Transposed();
    // The element at row r, column c is m[4 * r + c], so index 1 swaps with 4 and 14 with 11.
    EXPECT_EQ(t.m[1], a.m[4]);
    EXPECT_EQ(t.m[14], a.m[11]);
    CMatrix identity;
    EXPECT_EQ((a * identity).Transposed().Transposed().m[9], a.m[9]);
}

TEST(Matrix, ArbitraryAxisRotationTurnsAboutTheAxis) {
    CMatrix r = CMatrix::RotationMatrix(120.0f, 1, 1, 1);
    CVector3 p(1, 0, 0);
    r.TransformPoint(p);
    // A third of a turn about the diagonal permutes the axes.
    const float len = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    // Length and x alone are checked, so the test does not fix which of the other two axes the
    // point lands on.
    EXPECT_NEAR(len, 1.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(p.x), 0.0f, 1e-5f);
}

} // namespace
