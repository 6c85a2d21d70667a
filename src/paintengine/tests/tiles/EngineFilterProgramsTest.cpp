// The colour selection filter's settings as its renderer uses them, and every program variant its renderer and
// the compare filter's can assemble, through glslangValidator.

#include "paintengine/src/mirrors/EngineActionFilterCompareOp.h"
#include "paintengine/src/tiles/EngineRendererColorSelection.h"
#include "paintengine/tests/support/GlslValidation.h"

#include <gtest/gtest.h>
#include <limits>
#include <set>

namespace Qvx::PaintEngine::Test {
namespace {

// Checks the colour selection filter's numbers without drawing, and puts program texts of that
// filter and the compare filter through the external GLSL compiler. The uniform and texel tests
// call the helper functions directly and compare with values worked out by hand. The compile test
// walks the feature combinations, glues a program's pieces into one text with this function and
// gathers the texts in sets, so variants that come out the same are compiled once. Where the
// compiler is not installed, that test is skipped.
std::string join(const std::vector<std::string>& pieces)
{
    std::string s;
    for (const std::string& p : pieces)
        s += p;
    return s;
}

TEST(FilterPrograms, TheFallOffAndTheOutputColourFromTheSettings)
{
    // The multiplier is 1 / (tolerance * (1 - hardness)) and the offset tolerance * hardness: 0.2
    // and 0.5 give 1 / 0.1 = 10 and 0.1. At tolerance 0 or hardness 1 the divisor is 0, and the
    // largest float is expected instead. Below four components the colour becomes its mean, (0.3 +
    // 0.6 + 0.9) / 3 = 0.6, with zeros behind it.
    const struct
    {
        const char* name;
        float tolerance, hardness;
        uint32_t components;
        float multiplier, offset;
        std::array<float, 3> colour;
    } rows[] = {
        { "soft", 0.2f, 0.5f, 4, 10.0f, 0.1f, { 0.3f, 0.6f, 0.9f } },
        { "hardness 0 falls off from distance 0", 0.25f, 0.0f, 4, 4.0f, 0.0f, { 0.3f, 0.6f, 0.9f } },
        { "hardness 1 has no fall-off", 0.25f, 1.0f, 4, std::numeric_limits<float>::max(), 0.25f,
            { 0.3f, 0.6f, 0.9f } },
        { "tolerance 0 only matches exactly", 0.0f, 0.5f, 4, std::numeric_limits<float>::max(), 0.0f,
            { 0.3f, 0.6f, 0.9f } },
        { "two components: the mean colour", 0.2f, 0.5f, 2, 10.0f, 0.1f, { 0.6f, 0.0f, 0.0f } },
        { "a mask: the mean colour", 0.2f, 0.5f, 1, 10.0f, 0.1f, { 0.6f, 0.0f, 0.0f } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const EngineColorSelectionUniforms u
            = colorSelectionUniforms({ 0.3f, 0.6f, 0.9f }, row.tolerance, row.hardness, row.components);
        EXPECT_FLOAT_EQ(u.distanceMultiplier, row.multiplier);
        EXPECT_FLOAT_EQ(u.distanceOffset, row.offset);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(u.outputColor[std::size_t(c)], row.colour[std::size_t(c)], 1e-6f) << c;
    }
}

TEST(FilterPrograms, PickedColoursArePaddedToAMultipleOfFourTexels)
{
    const std::vector<std::array<float, 3>> five
        = { { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 }, { 0.3f, 0.3f, 0.6f }, { 0.9f, 0.6f, 0.0f } };
    const std::vector<float> rgba = colorSelectionTexels(five, true);
    // Five colours round up to eight texels of four floats, 32 in all; the fifth starts at float
    // 16, and the three padding texels are the last 12 floats.
    ASSERT_EQ(rgba.size(), 32u);
    EXPECT_EQ(std::vector<float>(rgba.begin(), rgba.begin() + 8), (std::vector<float> { 1, 0, 0, 0, 0, 1, 0, 0 }));
    EXPECT_EQ(std::vector<float>(rgba.begin() + 16, rgba.begin() + 20), (std::vector<float> { 0.9f, 0.6f, 0.0f, 0 }));
    EXPECT_EQ(std::vector<float>(rgba.begin() + 20, rgba.end()), std::vector<float>(12, 0.0f));
    const std::vector<float> grey = colorSelectionTexels(five, false);
    // With false a texel is one float, the mean of the three components, and five again round up
    // to eight.
    ASSERT_EQ(grey.size(), 8u);
    const float third = 1.0f / 3.0f;
    const std::vector<float> want { third, third, third, 0.4f, 0.5f, 0, 0, 0 };
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(grey[i], want[i], 1e-6f) << i;
    EXPECT_TRUE(colorSelectionTexels({}, true).empty());
}

TEST(FilterPrograms, EveryVariantOfTheFilterProgramsCompiles)
{
    if (!haveGlslangValidator())
        GTEST_SKIP() << "glslangValidator is not installed";
    std::set<std::string> vertexTexts;
    std::set<std::string> fragmentTexts;
    for (uint32_t components : { 1u, 2u, 4u })
        for (uint32_t bits = 0; bits < 16; ++bits) {
            EngineColorSelectionKey key;
            key.outputComponents = components;
            key.input0 = bits & 1;
            key.source = bits & 2;
            key.mask = bits & 4;
            key.rgbaSource = bits & 8;
            vertexTexts.insert(join(colorSelectionVertexPieces(key)));
            fragmentTexts.insert(join(colorSelectionFragmentPieces(key)));
        }
    for (uint32_t left : { 0u, 1u, 2u, 4u })
        for (uint32_t right : { 0u, 1u, 2u, 4u })
            for (int32_t operation : { 0, 1, 2, 3 }) {
                // Index of the input defines: bit 0 for the left input, bit 1 for the right, so a
                // right input alone gives 2.
                const int inputs = (left ? 1 : 0) + (right ? 2 : 0);
                fragmentTexts.insert(
                    join(compareFragmentPieces(left, right, operation, kTileInputDefines[std::size_t(inputs)])));
                vertexTexts.insert(join(tileVertexPieces(left != 0, right != 0, false, false)));
            }
    std::vector<std::pair<std::string, std::string>> stages;
    for (const std::string& t : vertexTexts)
        stages.emplace_back("vert", t);
    for (const std::string& t : fragmentTexts)
        stages.emplace_back("frag", t);
    expectStagesCompileTogether(stages, "filter");
}

} // namespace
} // namespace Qvx::PaintEngine::Test
