// The quick class-name predicate agrees with the class-name matcher of the data framework.

#include "MigrationTrees.h"
#include "data/src/TypeNameMatcher.h"
#include "paintdata/src/PaintDataTypeRule.h"

#include <gtest/gtest.h>

using namespace Qvx;
using namespace Qvx::MigrationTest;

TEST(TypeRule, AgreesWithTheClassNameMatcher)
{
    const char* const names[] = { "DataStroke", "DataLayer.*", "DataDecalHit.*", "Data(Tweak|Source)[A-Z].*" };
    const char* const values[] = {
        R"({"@type": "DataStroke"})",
        R"({"@type": "DataStrokeKey"})",
        R"({"@type": "DataLayerGroup"})",
        R"({"@type": "DataLayersPreset"})",
        R"({"@type": "SmartDataLayerColor"})",
        R"({"@type": "DataDecalHitRect"})",
        R"({"@type": "DataTweakFloat"})",
        R"({"@type": "DataSourceUniform"})",
        R"({"stroke": ["UInt", 1]})",
        R"({"@items": [{"@type": "DataStroke"}]})",
        R"(["ByteArray", "DataStroke"])",
        "null",
    };
    for (const char* name : names) {
        const TypeNameMatcher matcher(name);
        const DynamicValueVisitor::Predicate rule = PaintData::typeRule(name);
        // Twice: the second answer of an expression comes from what the first one learnt.
        for (int pass = 0; pass < 2; ++pass) {
            for (const char* text : values) {
                const DynamicValue value = tree(text);
                EXPECT_EQ(rule(value), matcher.matches(value)) << name << " on " << text;
            }
        }
        // A class name first met after the rule was made.
        DynamicValue later = tree(R"({"@type": "DataLayerNotYetNamed"})");
        EXPECT_EQ(rule(later), matcher.matches(later)) << name;
    }
}
