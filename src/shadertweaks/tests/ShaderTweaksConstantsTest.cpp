// The shader parameter types and environment shapes the path tracer's parameters read.
#include "shadertweaks/src/ShaderTweaksConstants.h"

#include <gtest/gtest.h>

namespace Qvx::ShaderTweaksTest {
namespace {

// Looks up type names and checks their codes, then the contents of the environment shape table and
// two log names. Double types share the float codes, "color" has the code of "float3", and unknown
// names, including a differently cased "Float", give 0.
TEST(ShaderTweaksConstants, ParameterTypesShapesAndChannels)
{
    struct Row
    {
        const char* name;
        int code;
    };
    for (const Row& row : std::vector<Row> { { "float", 1 }, { "float2", 2 }, { "float3", 3 }, { "float4", 4 },
             { "double", 1 }, { "double2", 2 }, { "double3", 3 }, { "double4", 4 }, { "color", 3 }, { "int", 5 },
             { "int2", 6 }, { "int3", 7 }, { "int4", 8 }, { "bool", 10 }, { "int5", 0 }, { "Float", 0 }, { "", 0 } })
        EXPECT_EQ(shaderParameterType(row.name), row.code) << row.name;
    // Matches the 17 rows above less the three that give 0.
    EXPECT_EQ(kShaderParameterTypes.size(), 14);
    EXPECT_EQ(kEnvironmentShapes.keys(), (QList<int> { 0, 2, 4 }));
    EXPECT_EQ(kEnvironmentShapes.values(), (QStringList { "Infinite sphere", "Sphere", "Sphere with ground" }));
    EXPECT_EQ(kIrayParametersLog, "Iray Parameters");
    EXPECT_EQ(kIrayEnvironmentLog, "Iray Environment");
}

} // namespace
} // namespace Qvx::ShaderTweaksTest
