// The render state cache: redundant changes never reach OpenGL, invalid ones are refused
// with a warning, and the defaults are what OpenGL reports after Create.
#include "GLCallCounter.h"
#include "GLTestSupport.h"
#include "gl/States.h"
#include "gl/UtilGL.h"

using namespace GLUtil::States;

namespace {

using StatesTest = GLWindowTest;

TEST_F(StatesTest, DefaultsAreLoadedIntoTheContext) {
    struct Capability {
        GLenum cap;
        bool enabled;
    };
    for (Capability c : {Capability{GL_CULL_FACE, true}, {GL_DEPTH_TEST, true}, {GL_BLEND, false}, {GL_FOG, false},
                         {GL_LIGHTING, false}, {GL_ALPHA_TEST, false}, {GL_STENCIL_TEST, false},
                         {GL_NORMALIZE, true}, {GL_POLYGON_OFFSET_FILL, true}, {GL_TEXTURE_2D, false}})
        EXPECT_EQ(glIsEnabled(c.cap) == GL_TRUE, c.enabled) << std::hex << c.cap;
    struct Value {
        GLenum name;
        GLint value;
    };
    for (Value v : {Value{GL_CULL_FACE_MODE, GL_BACK}, {GL_FRONT_FACE, GL_CCW}, {GL_SHADE_MODEL, GL_SMOOTH},
                    {GL_DEPTH_FUNC, GL_LESS}, {GL_DEPTH_WRITEMASK, GL_TRUE}, {GL_BLEND_SRC, GL_ONE},
                    {GL_BLEND_DST, GL_ZERO}, {GL_DRAW_BUFFER, GL_BACK}, {GL_READ_BUFFER, GL_BACK}}) {
        // A failed query leaves the variable untouched. Starting from -1 keeps that from passing
        // as GL_ZERO, which is 0.
        GLint got = -1;
        glGetIntegerv(v.name, &got);
        EXPECT_EQ(got, v.value) << std::hex << v.name;
    }
}

TEST_F(StatesTest, ARedundantSetMakesNoCall) {
    // The fixture has already loaded the defaults through the wrapped calls; those are dropped
    // first.
    ResetGLCalls();
    // Blending is off by default, so the first set is a real change and the second finds its value
    // already in the cache.
    EXPECT_TRUE(Set(BLENDING, 1));
    EXPECT_TRUE(Set(BLENDING, 1));
    EXPECT_EQ(GLCalls(), (std::vector<GLCall>{{"glEnable", {GL_BLEND}}}));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    ResetGLCalls();
    EXPECT_TRUE(Set(TEXTURE2D, 1));
    // The cache compares the raw numbers: going from 0 to 1 and from 1 to 7 are two changes, and
    // each one calls glEnable.
    EXPECT_TRUE(Set(TEXTURE2D, 7)); // any non-zero value is "on", but a different value
    EXPECT_EQ(CountGLCalls("glEnable"), 2);
}

TEST_F(StatesTest, InvalidateMakesTheNextSetReachOpenGL) {
    ResetGLCalls();
    // The depth test is on by default, so this set is redundant until Invalidate() makes the cache
    // distrust its values.
    EXPECT_TRUE(Set(ZBUFFER, 1));
    EXPECT_TRUE(GLCalls().empty());
    Invalidate();
    EXPECT_TRUE(Set(ZBUFFER, 1));
    EXPECT_EQ(GLCalls(), (std::vector<GLCall>{{"glEnable", {GL_DEPTH_TEST}}}));
}

TEST_F(StatesTest, InvalidStatesAndValuesAreRefused) {
    // Each case holds a state or value outside the accepted range and the exact warning for it.
    // The warning prints both as numbers, such as 9 for ZFUNC.
    struct Case {
        unsigned state, value;
        const char* warning;
    };
    const Case cases[] = {
        {ZFUNC, 8, "\nWARNING - GLUtil::States::Set(): Invalid state change. State = 9, value = 8."},
        {READBUFFER, 4, "\nWARNING - GLUtil::States::Set(): Invalid state change. State = 11, value = 4."},
        {CULLMODE, 3, "\nWARNING - GLUtil::States::Set(): Invalid state change. State = 1, value = 3."},
        {SRCBLEND, 11, "\nWARNING - GLUtil::States::Set(): Invalid state change. State = 23, value = 11."},
        {25, 1, "\nWARNING - GLUtil::States::Set(): Invalid state change. State = 25, value = 1."},
    };
    for (const Case& c : cases) {
        log.Clear();
        ResetGLCalls();
        // The states are numbered 0 to 24. State 25 has no slot in the cache, so its value must
        // not be read.
        const unsigned before = c.state < 25 ? CUtilGL::Instance()->states.values[c.state] : 0;
        EXPECT_FALSE(Set(static_cast<EState>(c.state), c.value));
        EXPECT_EQ(log.Text(), c.warning);
        EXPECT_TRUE(GLCalls().empty());
        if (c.state < 25) {
            // A refused value must not enter the cache, or a later valid set could be taken for
            // redundant.
            EXPECT_EQ(CUtilGL::Instance()->states.values[c.state], before);
        }
    }
    log.Clear();
    // Texture unit states have their own numbering and their own warning. The log is not emptied
    // between the two calls, so both lines are expected in order.
    EXPECT_FALSE(Set(TEXGENMODE_S, 5));
    EXPECT_FALSE(Set(static_cast<ETexUnitState>(12), 0));
    EXPECT_EQ(log.Text(), "\nWARNING - GLUtil::States::Set() Invalid texturingunit state change. State = 8, value = 5."
                          "\nWARNING - GLUtil::States::Set() Invalid texturingunit state change. State = 12, value = 0.");
}

TEST_F(StatesTest, BlendFactorsKeepTheOtherFactor) {
    ResetGLCalls();
    // glBlendFunc always takes both factors, so changing one sends the cached other along: first
    // the default GL_ZERO, then GL_SRC_ALPHA from this call.
    EXPECT_TRUE(Set(SRCBLEND, 6));
    EXPECT_TRUE(Set(DSTBLEND, 7));
    EXPECT_EQ(GLCalls(), (std::vector<GLCall>{{"glBlendFunc", {GL_SRC_ALPHA, GL_ZERO}},
                                              {"glBlendFunc", {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}}}));
    // Codes 4 and 5 are the destination colour, not the GL enum order.
    EXPECT_TRUE(Set(SRCBLEND, 4));
    EXPECT_TRUE(Set(DSTBLEND, 5));
    GLint src = 0, dst = 0;
    glGetIntegerv(GL_BLEND_SRC, &src);
    glGetIntegerv(GL_BLEND_DST, &dst);
    EXPECT_EQ(src, GL_DST_COLOR);
    EXPECT_EQ(dst, GL_ONE_MINUS_DST_COLOR);
}

TEST_F(StatesTest, EnumeratedStatesReachOpenGL) {
    EXPECT_TRUE(Set(LIGHT3, 1));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT3));
    // The values are codes in the cache's own numbering, not GL enums; 3 selects GL_LEQUAL.
    EXPECT_TRUE(Set(ZFUNC, 3));
    EXPECT_TRUE(Set(POLYGONMODE, 1));
    EXPECT_TRUE(Set(ZBUFFERWRITE, 0));
    // GL_POLYGON_MODE returns two values, for front and back faces, so the array needs room for
    // both.
    GLint value[2] = {0, 0};
    glGetIntegerv(GL_DEPTH_FUNC, value);
    EXPECT_EQ(value[0], GL_LEQUAL);
    glGetIntegerv(GL_POLYGON_MODE, value);
    EXPECT_EQ(value[0], GL_LINE);
    glGetIntegerv(GL_DEPTH_WRITEMASK, value);
    EXPECT_EQ(value[0], GL_FALSE);
    ResetGLCalls();
    // Checked by the recorded call: code 2 must arrive as GL_SPHERE_MAP on the R coordinate.
    EXPECT_TRUE(Set(TEXGENMODE_R, 2));
    EXPECT_EQ(GLCalls(), (std::vector<GLCall>{{"glTexGeni", {GL_R, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP}}}));
}

TEST_F(StatesTest, LockedStatesSucceedWithoutACall) {
    // The locks are set directly in the cache, which keeps them apart for general states and for
    // the states of each texture unit, here unit 0.
    CUtilGL::Instance()->states.locked[BLENDING] = true;
    CUtilGL::Instance()->states.unitLocked[0][TEXTURE2D] = true;
    ResetGLCalls();
    // A locked state reports success, so the caller cannot tell from the result that nothing
    // reached OpenGL.
    EXPECT_TRUE(Set(BLENDING, 1));
    EXPECT_TRUE(Set(TEXTURE2D, 1));
    EXPECT_TRUE(GLCalls().empty());
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

TEST_F(StatesTest, SetColorGoesThroughScaleAndBias) {
    ResetGLCalls();
    // With the default scale and bias the colour passes unchanged.
    SetColor(0.5f, 0.5f, 0.5f, 1.0f);
    GLUtil::StateCache& cache = CUtilGL::Instance()->states;
    cache.colorScale[0] = 2.0f;
    cache.colorBias[1] = 0.25f;
    // Red becomes 0.5 * 2 = 1.0, green 0.5 + 0.25 = 0.75, and blue stays 0.5. These are exact in
    // binary, so the recorded arguments can be compared with ==.
    SetColor(0.5f, 0.5f, 0.5f, 1.0f);
    EXPECT_EQ(GLCalls(), (std::vector<GLCall>{{"glColor4f", {0.5, 0.5, 0.5, 1.0}}, {"glColor4f", {1.0, 0.75, 0.5, 1.0}}}));
}

} // namespace
