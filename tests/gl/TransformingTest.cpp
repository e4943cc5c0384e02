// Matrices uploaded from CMatrix values and points taken back from the viewport.
#include "GLCallCounter.h"
#include "GLTestSupport.h"
#include "gl/Transforming.h"
#include "gl/UtilGL.h"

using namespace UtilGL::Transforming;

namespace {

using TransformingTest = GLWindowTest;

// Widens the 16 floats to the form in which the call counter records arguments, so both sides
// compare exactly.
std::vector<double> Doubles(const CMatrix& m) { return std::vector<double>(m.m, m.m + 16); }

CMatrix Translation(float x, float y, float z) {
    CMatrix m;
    m.Translate(x, y, z);
    return m;
}

TEST_F(TransformingTest, ModelviewIsTheTransposedProductOfViewAndWorld) {
    CMatrix world = Translation(1, 2, 3);
    world.Rotate(30.0f);
    CMatrix view = CMatrix::RotationMatrix(45.0f, 1, 1, 0);
    view.Translate(0, 0, -5);
    // World is set before the list is emptied, so the single upload counted below belongs to the
    // view matrix.
    ASSERT_TRUE(SetMatrix(MATRIX_WORLD, world));
    ResetGLCalls();
    ASSERT_TRUE(SetMatrix(MATRIX_VIEW, view));
    ASSERT_EQ(CountGLCalls("glLoadMatrixf"), 1);
    // In view * world a point passes through world first. The result is transposed because CMatrix
    // stores rows and OpenGL reads columns.
    EXPECT_EQ(GLCalls().back().args, Doubles((view * world).Transposed()));
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);

    ResetGLCalls();
    // Clearing world makes it the identity and uploads again, which leaves the view matrix alone.
    ASSERT_TRUE(ClearMatrix(MATRIX_WORLD));
    EXPECT_EQ(GLCalls().back().args, Doubles(view.Transposed()));
    GLfloat loaded[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, loaded);
    EXPECT_EQ(std::vector<double>(loaded, loaded + 16), Doubles(view.Transposed()));
}

TEST_F(TransformingTest, ProjectionAndTextureMatricesAreUploadedTransposed) {
    const CMatrix m = Translation(4, 5, 6);
    ASSERT_TRUE(SetMatrix(MATRIX_PROJECTION, m));
    GLfloat loaded[16];
    glGetFloatv(GL_PROJECTION_MATRIX, loaded);
    EXPECT_EQ(loaded[12], 4.0f); // column-major: the translation is the last column
    ASSERT_TRUE(SetMatrix(MATRIX_TEXTURE, m));
    glGetFloatv(GL_TEXTURE_MATRIX, loaded);
    // Index 13 is column 3, row 1, the y of the translation.
    EXPECT_EQ(loaded[13], 5.0f);
    ASSERT_TRUE(ClearMatrix(MATRIX_TEXTURE));
    glGetFloatv(GL_TEXTURE_MATRIX, loaded);
    EXPECT_EQ(loaded[13], 0.0f);
}

TEST_F(TransformingTest, UnknownMatrixTypesChangeNothing) {
    ResetGLCalls();
    // The valid types end at 3, so 4 is the first one past them and -1 lies below the range.
    EXPECT_FALSE(SetMatrix(4, CMatrix()));
    EXPECT_FALSE(ClearMatrix(4));
    EXPECT_FALSE(ClearMatrix(-1));
    EXPECT_TRUE(GLCalls().empty());
}

TEST_F(TransformingTest, UnprojectMapsViewportCornersToObjectSpace) {
    window.SetViewport(0.0f, 0.0f, 1.0f, 1.0f, false);
    ClearMatrix(MATRIX_WORLD);
    ClearMatrix(MATRIX_PROJECTION);
    // glOrtho multiplies the current matrix, so it has to follow the clears, which would otherwise
    // wipe it out. It maps the viewport to 8 by 6 units.
    glOrtho(0.0, 8.0, 0.0, 6.0, -1.0, 1.0);
    struct Case {
        float x, y, objectX, objectY;
    };
    // Viewport y runs downwards and object y upwards, so the top left corner (0, 0) maps to (0,
    // 6).
    for (Case c : {Case{0, 0, 0, 6}, {1, 1, 8, 0}, {0.5f, 0.5f, 4, 3}, {1, 0, 8, 6}}) {
        // Depth 0.5 lies halfway between the planes at -1 and 1, which gives z = 0. Unproject()
        // overwrites the vector with its result.
        CVector3 v(c.x, c.y, 0.5f);
        EXPECT_TRUE(Unproject(v));
        EXPECT_NEAR(v.x, c.objectX, 1e-4) << c.x << "," << c.y;
        EXPECT_NEAR(v.y, c.objectY, 1e-4) << c.x << "," << c.y;
        EXPECT_NEAR(v.z, 0.0f, 1e-4);
    }
}

} // namespace
