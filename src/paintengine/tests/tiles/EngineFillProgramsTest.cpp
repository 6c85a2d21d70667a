// The fill's program decisions without GL: which settings take the uniform tile, which switches a variant has,
// what its pieces and attribute bindings are, the UV and box matrices against values worked out by hand, and
// every variant the settings can produce through the reference GLSL compiler.

#include "paintengine/src/tiles/EngineFillPrograms.h"

#include "paintengine/tests/support/GlslValidation.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace Qvx::PaintEngine {
namespace {

// Rotations go to the matrix functions in radians, so kPi / 2 is a quarter turn. It is a rounded
// float, which is why results that depend on it are compared with a tolerance.
constexpr float kPi = 3.14159265358979f;

// The refused queries with an extra flag start from a query that is accepted without it, so a
// false answer can come from that one flag alone. Keep this when adding a row: a start that is
// already refused would prove nothing about the new flag.
TEST(FillUniformTile, OnlyAPlainColourThatCoversEveryTexelAloneIsOneTile)
{
    struct Row
    {
        const char* name;
        EngineFillUniformQuery q;
        bool uniform;
    };
    // The wrap argument is two bits, bit 0 for U and bit 1 for V. 3 repeats both ways, 2 leaves U
    // clamped and 1 leaves V clamped, as the first three rows show.
    const auto q = [](int32_t projection, int32_t dddWrap, int32_t wrap) {
        EngineFillUniformQuery r;
        r.projection = projection;
        r.dddWrap = dddWrap;
        r.uvSamplingWrap = wrap;
        return r;
    };
    EngineFillUniformQuery texture = q(0, 0, 3);
    texture.hasTexture = true;
    EngineFillUniformQuery background = q(0, 0, 3);
    background.input0 = true;
    EngineFillUniformQuery mask = q(0, 0, 3);
    mask.input2 = true;
    EngineFillUniformQuery normal = q(0, 0, 3);
    normal.normalSpace = true;
    // Depth and angle culling start from the repeated planar query, which is accepted when neither
    // flag is set.
    EngineFillUniformQuery depth = q(1, 1, 3);
    depth.depthCulling = true;
    EngineFillUniformQuery angle = q(1, 1, 3);
    angle.backfaceCulling = true;
    // The same depth flag on projection 3 must not change the answer: culling counts for the
    // planar projection, so a flag left set under another one still gives a uniform tile.
    EngineFillUniformQuery cullingOutsidePlanar = q(3, 1, 3);
    cullingOutsidePlanar.depthCulling = true;
    const Row rows[] = {
        { "UV, both wraps", q(0, 0, 3), true },
        { "UV, U clamped", q(0, 0, 2), false },
        { "UV, V clamped", q(0, 0, 1), false },
        { "a texture", texture, false },
        { "a background to composite over", background, false },
        { "a mask", mask, false },
        { "the normal channel", normal, false },
        { "planar, repeated, both wraps", q(1, 1, 3), true },
        { "planar, cropped to its box", q(1, 0, 3), false },
        { "planar with depth culling", depth, false },
        { "planar with angle culling", angle, false },
        { "culling flags outside planar", cullingOutsidePlanar, true },
        { "tri-planar repeated wraps both ways whatever the field says", q(2, 1, 0), true },
        { "spherical, repeated", q(3, 1, 3), true },
        { "cylindrical never", q(4, 1, 3), false },
        { "cylindrical with caps, repeated", q(5, 1, 3), true },
    };
    for (const Row& row : rows)
        EXPECT_EQ(fillWritesUniformTile(row.q), row.uniform) << row.name;
}

// Each row runs fillFeatures on one group of settings and compares nine switches at once, so a
// setting that turns on an unrelated switch fails as surely as one that misses its own.
TEST(FillFeatures, SwitchesFollowProjectionSourceAndChannel)
{
    struct Row
    {
        const char* name;
        EngineFillSettings s;
        // wrap, uvTransform, uvMatrices, transform3d, sideBlending, vertexNormals, tangentFrame,
        // perFragmentBinormal, singleChannelSource
        std::array<int, 9> want;
    };
    // The arguments come in a different order from the helper in the uniform tile test: wrap is
    // second and dddWrap third here, the other way round there. Both are int32_t, so a row copied
    // between the tests compiles with the two swapped.
    const auto s = [](int32_t projection, int32_t wrap, int32_t dddWrap, bool texture) {
        EngineFillSettings r;
        r.projection = projection;
        r.uvSamplingWrap = wrap;
        r.dddWrap = dddWrap;
        r.hasTexture = texture;
        return r;
    };
    // The two variants below are copies of this one, so a change here reaches three rows. Each
    // then alters one field, which makes the difference between its row and this one the effect of
    // that field.
    EngineFillSettings normalPlanar = s(1, 3, 1, false);
    normalPlanar.channel = kFillNormalChannel;
    EngineFillSettings normalPerFragment = normalPlanar;
    normalPerFragment.tangentSpaceMode = 1;
    // With two components the normal channel number no longer counts: the row expects the same
    // switches as a plain repeated planar colour, with no tangent frame and no transforms.
    EngineFillSettings normalGrey = normalPlanar;
    normalGrey.components = 2;
    EngineFillSettings culled = s(1, 3, 1, false);
    culled.backfaceCulling = true;
    // The single-channel switch needs a one-component texture and a two-component target together.
    // colourFromGrey has the same texture without the grey target, and its last switch stays 0.
    EngineFillSettings grey = s(0, 3, 0, true);
    grey.components = 2;
    grey.textureComponents = 1;
    EngineFillSettings colourFromGrey = s(0, 3, 0, true);
    colourFromGrey.textureComponents = 1;
    // The first number is the wrap actually used, which can differ from the setting. Tri-planar
    // repeated goes in with 0 and comes out as 3, while the spherical row keeps its 1. Without a
    // texture the tri-planar row drops every other switch, since one colour looks the same from
    // all sides.
    const Row rows[] = {
        { "UV colour, both wraps", s(0, 3, 0, false), { 3, 0, 0, 0, 0, 0, 0, 0, 0 } },
        { "UV colour, clamped", s(0, 0, 0, false), { 0, 1, 1, 0, 0, 0, 0, 0, 0 } },
        { "UV texture", s(0, 3, 0, true), { 3, 1, 1, 0, 0, 0, 0, 0, 0 } },
        { "planar colour, repeated, both wraps", s(1, 3, 1, false), { 3, 0, 0, 0, 0, 0, 0, 0, 0 } },
        { "planar colour cropped to its box", s(1, 3, 0, false), { 3, 0, 0, 1, 0, 0, 0, 0, 0 } },
        { "planar with angle culling", culled, { 3, 0, 0, 1, 0, 1, 0, 0, 0 } },
        { "tri-planar texture: wraps forced on, side blending", s(2, 0, 1, true), { 3, 1, 1, 1, 1, 1, 0, 0, 0 } },
        { "tri-planar colour: nothing to blend", s(2, 0, 1, false), { 3, 0, 0, 0, 0, 0, 0, 0, 0 } },
        { "caps with a texture", s(5, 3, 0, true), { 3, 1, 1, 1, 1, 1, 0, 0, 0 } },
        { "spherical texture: no side blending", s(3, 1, 0, true), { 1, 1, 1, 1, 0, 0, 0, 0, 0 } },
        { "normal channel, planar colour", normalPlanar, { 3, 1, 0, 1, 0, 0, 1, 0, 0 } },
        { "normal channel, binormal per fragment", normalPerFragment, { 3, 1, 0, 1, 0, 0, 1, 1, 0 } },
        { "a grey format is no normal channel", normalGrey, { 3, 0, 0, 0, 0, 0, 0, 0, 0 } },
        { "grey texture on a grey channel", grey, { 3, 1, 1, 0, 0, 0, 0, 0, 1 } },
        { "grey texture on a colour channel", colourFromGrey, { 3, 1, 1, 0, 0, 0, 0, 0, 0 } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const EngineFillFeatures f = fillFeatures(row.s);
        // The values are matched by position with the rows' `want`, so a new switch has to be
        // added at the same place here, in the list of names in Row and in every row, and both
        // array sizes must grow with it.
        const std::array<int, 9> got { f.wrap, f.uvTransform, f.uvMatrices, f.transform3d, f.sideBlending,
            f.vertexNormals, f.tangentFrame, f.perFragmentBinormal, f.singleChannelSource };
        EXPECT_EQ(got, row.want);
    }
}

// The pieces have fixed places: a switch that is off leaves a bare newline instead of dropping its
// piece, so the counts stay at 8 and 21 and an index means the same switch in every variant.
TEST(FillPieces, EightVertexAndTwentyOneFragmentPiecesWithTheirSwitchesInPlace)
{
    // Many switches are turned on at once so that most places hold a define. A wrap of 1 clamps V
    // alone, so CLAMPV appears with an empty piece just before it.
    EngineFillSettings s;
    s.projection = FillProjectionCylindricalCaps;
    s.uvSamplingWrap = 1;
    s.hasTexture = true;
    s.filtering = 2;
    s.input0 = true;
    s.channel = kFillNormalChannel;
    s.tangentSpaceMode = 1;
    const EngineFillFeatures f = fillFeatures(s);
    const std::vector<std::string> vertex = fillVertexPieces(s, f);
    const std::vector<std::string> fragment = fillFragmentPieces(s, f);
    // These are ASSERTs because the ranges below skip the first and last piece: on an empty
    // vector, begin() + 1 and end() - 1 would be invalid iterators.
    ASSERT_EQ(vertex.size(), 8u);
    ASSERT_EQ(fragment.size(), 21u);
    // The first piece, the version header, is checked separately further down. The last one is
    // left out of the comparison, which leaves 6 places here and 19 for the fragment stage.
    const std::vector<std::string> vertexDefines(vertex.begin() + 1, vertex.end() - 1);
    EXPECT_EQ(vertexDefines,
        (std::vector<std::string> { "\n", "\n", "#define QVX_SL_UVDST \n", "#define QVX_SL_NORMAL \n",
            "#define QVX_SL_TBN \n", "#define QVX_SL_PER_FRAG_BINORMAL \n" }));
    const std::vector<std::string> fragmentDefines(fragment.begin() + 1, fragment.end() - 1);
    EXPECT_EQ(fragmentDefines,
        (std::vector<std::string> { "#define QVX_SL_PROJ_3D_CYLINDRICAL_CAPS \n", "\n", "\n",
            "#define QVX_SL_HASDST \n", "\n", "\n", "\n", "#define QVX_SL_HASTEXSRC \n", "\n",
            "#define QVX_SL_FILL3DTR \n", "#define QVX_SL_FILLUVTR \n", "#define QVX_SL_NORMALBASEDFILL \n", "\n",
            "#define QVX_SL_SAMPLEHQ \n", "\n", "\n", "#define QVX_SL_CLAMPV \n", "#define QVX_SL_NORMAL_SPACE \n",
            "#define QVX_SL_PER_FRAG_BINORMAL \n" }));
    EXPECT_EQ(vertex[0], "#version 330\n#define QVX_SL_330 1 \n");
    EXPECT_EQ(fragment[0], vertex[0]);
    // Projections past the table's six have no define.
    s.projection = 9;
    EXPECT_EQ(fillFragmentPieces(s, fillFeatures(s))[1], "\n");
}

TEST(FillPieces, AttributeBindingsPerPath)
{
    // Walks the table until an entry whose name is null. A table without that terminator would be
    // read past its end, and even the path that binds nothing has to return a table holding one.
    const auto names = [](const OglUtils::OglAttributeEntry* e) {
        std::vector<std::pair<int, std::string>> out;
        for (; e->name; ++e)
            out.emplace_back(e->semantic, e->name);
        return out;
    };
    using List = std::vector<std::pair<int, std::string>>;
    // The switches are set by hand instead of through fillFeatures, so that combinations can be
    // tried which show precedence: with uvProjection on, tangentFrame is ignored and nothing is
    // bound.
    EngineFillFeatures f;
    f.uvProjection = true;
    f.tangentFrame = true;
    EXPECT_EQ(names(fillAttributes(f)), List {});
    // The same object is changed step by step, so the order of these lines matters. Turning
    // uvProjection off exposes the tangentFrame left on above, and each later step removes
    // attributes until position and UV remain.
    f.uvProjection = false;
    EXPECT_EQ(
        names(fillAttributes(f)), (List { { 3, "atng" }, { 4, "abit" }, { 2, "anrm" }, { 1, "apos" }, { 6, "auv" } }));
    f.tangentFrame = false;
    f.vertexNormals = true;
    EXPECT_EQ(names(fillAttributes(f)), (List { { 2, "anrm" }, { 1, "apos" }, { 6, "auv" } }));
    f.vertexNormals = false;
    EXPECT_EQ(names(fillAttributes(f)), (List { { 1, "apos" }, { 6, "auv" } }));
}

// (x, y) through a column-major homogeneous 3 x 3 matrix.
std::array<float, 2> apply3(const std::array<float, 9>& m, float x, float y)
{
    // The third row gives the divisor. It is 1 for an affine matrix such as the placement below,
    // whose elements 2, 5 and 8 are 0, 0 and 1.
    const float w = m[2] * x + m[5] * y + m[8];
    return { (m[0] * x + m[3] * y + m[6]) / w, (m[1] * x + m[4] * y + m[7]) / w };
}

TEST(FillMatrices, UvTransformSamplesAroundTheCentre)
{
    struct Row
    {
        const char* name;
        std::array<float, 5> t; // translation, rotation, scale
        std::array<float, 2> at;
        std::array<float, 2> want;
    };
    // The translation is subtracted first, then the point is turned and scaled about (0.5, 0.5).
    // In the last row (0.6, 0.3) minus (0.1, -0.2) is the centre itself, which no turn or scale
    // moves; scaling before moving would give another result. In the scale row 0.75 lies 0.25 from
    // the centre, doubled to 0.5, which gives 1.0.
    const Row rows[] = {
        { "identity", { 0, 0, 0, 1, 1 }, { 0.3f, 0.7f }, { 0.3f, 0.7f } },
        { "moved by a quarter", { 0.25f, 0, 0, 1, 1 }, { 0.5f, 0.5f }, { 0.25f, 0.5f } },
        { "a quarter turn about the centre", { 0, 0, kPi / 2, 1, 1 }, { 1.0f, 0.5f }, { 0.5f, 0.0f } },
        { "scaled twice along u about the centre", { 0, 0, 0, 2, 1 }, { 0.75f, 0.25f }, { 1.0f, 0.25f } },
        { "moved, turned and scaled", { 0.1f, -0.2f, kPi, 0.5f, 3 }, { 0.6f, 0.3f }, { 0.5f, 0.5f } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::array<float, 9> m = fillUvMatrix(row.t[0], row.t[1], row.t[2], row.t[3], row.t[4]);
        const std::array<float, 2> got = apply3(m, row.at[0], row.at[1]);
        EXPECT_NEAR(got[0], row.want[0], 1e-6);
        EXPECT_NEAR(got[1], row.want[1], 1e-6);
    }
    // The tile placement is applied first: block coordinates (0..1) of the right half of the surface.
    const std::array<float, 9> placement { 0.5f, 0, 0, 0, 1, 0, 0.5f, 0, 1 };
    // The right-hand factor acts first. The placement takes x = 1 to 0.5 * 1 + 0.5 = 1, then the
    // translation of 0.25 is subtracted, giving 0.75; y stays at 0.5.
    const std::array<float, 2> got = apply3(multiply3(fillUvMatrix(0.25f, 0, 0, 1, 1), placement), 1.0f, 0.5f);
    EXPECT_NEAR(got[0], 0.75f, 1e-6);
    EXPECT_NEAR(got[1], 0.5f, 1e-6);
}

// The zero size check has a wide tolerance because floats near 3 are about 2.4e-7 apart: 3 + 1e-6f
// is really about 9.5e-7 above 3, and the scale of a million magnifies that error.
TEST(FillMatrices, BoxMatrixUndoesThePlacementOfTheUnitBox)
{
    // Box of half sizes (2, 4, 0) turned a quarter about z, at (1, 2, 3): the mesh point p + Rz(90)(2, 0, 0) is
    // the box's +x face centre.
    const std::array<float, 16> m = fillPositionMatrix({ 1, 2, 3 }, { 0, 0, kPi / 2 }, { 2, 4, 0 });
    // Column-major product with an implied w of 1 and no divide, which is right as long as the
    // bottom row is (0, 0, 0, 1); two of its elements are checked below.
    const auto apply = [&m](float x, float y, float z) {
        return std::array<float, 3> { m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13],
            m[2] * x + m[6] * y + m[10] * z + m[14] };
    };
    // (1, 4, 3) minus the box position is (0, 2, 0). Undoing the quarter turn gives (2, 0, 0), and
    // dividing by the half size 2 gives 1 on x.
    const std::array<float, 3> face = apply(1, 4, 3);
    EXPECT_NEAR(face[0], 1.0f, 1e-5);
    EXPECT_NEAR(face[1], 0.0f, 1e-5);
    EXPECT_NEAR(face[2], 0.0f, 1e-5);
    // A zero size scales by a million: a point 1e-6 off the plane is at 1.
    EXPECT_NEAR(apply(1, 2, 3 + 1e-6f)[2], 1.0f, 0.05);
    EXPECT_EQ(m[3], 0.0f);
    EXPECT_EQ(m[15], 1.0f);
    // Its normal matrix is the inverse-transpose: a scale of s along an axis becomes 1/s.
    const std::array<float, 9> n = fillNormalMatrix(fillPositionMatrix({ 5, 6, 7 }, { 0, 0, 0 }, { 2, 4, 0.5f }));
    // The position matrix scales by 1/2, 1/4 and 2, so the inverse-transpose holds 2, 4 and 0.5.
    // The position (5, 6, 7) must leave no trace in it.
    const std::array<float, 9> want { 2, 0, 0, 0, 4, 0, 0, 0, 0.5f };
    for (std::size_t i = 0; i < 9; ++i)
        EXPECT_NEAR(n[i], want[i], 1e-6) << i;
}

TEST(FillMatrices, SideBandAndAngleFade)
{
    // The expected value is 2 to the power of -20, which a float holds exactly, so equality can be
    // asked for. The band shrinks towards 1 but does not reach zero there.
    EXPECT_EQ(fillSideSmooth(1.0f), 9.5367431640625e-7f);
    EXPECT_NEAR(fillSideSmooth(0.0f), 0.5f, 1e-6);
    const std::array<float, 2> soft = fillAngleCulling(0.5f, 0.0f);
    EXPECT_NEAR(soft[0], kPi / 4, 1e-6);
    EXPECT_NEAR(soft[1], kPi / 2, 1e-6);
    const std::array<float, 2> hard = fillAngleCulling(0.5f, 1.0f);
    // At full hardness the two ends of the fade must be the same float, not merely close, hence
    // the exact comparison.
    EXPECT_EQ(hard[0], hard[1]);
}

TEST(FillPieces, EveryVariantCompiles)
{
    if (!PaintEngine::Test::haveGlslangValidator())
        GTEST_SKIP() << "glslangValidator is not installed";
    // The loops below run 129024 combinations, many of which give the same text. The sets keep one
    // copy of each, so the compiler sees a distinct shader once.
    std::set<std::string> vertexTexts;
    std::set<std::string> fragmentTexts;
    const auto join = [](const std::vector<std::string>& pieces) {
        std::string t;
        for (const std::string& p : pieces)
            t += p;
        return t;
    };
    // Every value each setting can take that changes a switch.
    for (int projection = 0; projection <= 6; ++projection)
        for (int wrap = 0; wrap < 4; ++wrap)
            for (int dddWrap = 0; dddWrap < 2; ++dddWrap)
                for (int filtering = 0; filtering < 3; ++filtering)
                    for (int culling = 0; culling < 4; ++culling)
                        for (uint32_t components : { 1u, 2u, 4u })
                            for (int bits = 0; bits < 64; ++bits) {
                                // Six two-way settings are packed into `bits`. For example 10 is 2
                                // + 8: a four-component texture with input0 set, on channel 1,
                                // without input2 and with tangentSpaceMode 0.
                                EngineFillSettings s;
                                s.projection = projection;
                                s.uvSamplingWrap = wrap;
                                s.dddWrap = dddWrap;
                                s.filtering = filtering;
                                // `culling` holds two flags, so 0 to 3 covers neither, depth,
                                // angle and both.
                                s.depthCulling = culling & 1;
                                s.backfaceCulling = culling & 2;
                                s.components = components;
                                s.channel = (bits & 1) ? kFillNormalChannel : 1u;
                                s.hasTexture = bits & 2;
                                s.textureComponents = (bits & 4) ? 1 : 4;
                                s.input0 = bits & 8;
                                s.input2 = bits & 16;
                                s.tangentSpaceMode = (bits & 32) ? 1 : 0;
                                const EngineFillFeatures f = fillFeatures(s);
                                vertexTexts.insert(join(fillVertexPieces(s, f)));
                                fragmentTexts.insert(join(fillFragmentPieces(s, f)));
                            }
    // Vertex and fragment texts are listed as separate stages, not as the pairs they came from, so
    // this checks that each stage compiles and not that a pair fits together.
    std::vector<std::pair<std::string, std::string>> stages;
    for (const std::string& t : vertexTexts)
        stages.emplace_back("vert", t);
    for (const std::string& t : fragmentTexts)
        stages.emplace_back("frag", t);
    PaintEngine::Test::expectStagesCompileTogether(stages, "fill");
}

} // namespace
} // namespace Qvx::PaintEngine
