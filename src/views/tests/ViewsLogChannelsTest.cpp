// The channel names of the parameter panels, in one table, as the log filters and stored log settings know them;
// and the tiling modes of the projection tools.

#include "views/src/ViewsLogChannels.h"

#include "views/src/TilingSelection.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

// Compares each channel with its exact text and checks that no two share one. The comparison is
// case-sensitive: "Stack Actions View" and "Action view" differ in style and must stay as they
// are, since a changed letter would no longer match a stored setting.
TEST(ViewsLogChannels, EveryPanelHasItsOwnChannel)
{
    struct Row
    {
        // A reference, so the row checks the channel constant itself and not a copy.
        const Qvx::LogChannel& channel;
        const char* text;
    };
    const Row rows[] = {
        { Qvx::kLayersStackViewLog, "Layers stack view" },
        { Qvx::kLayerUtilsLog, "Layer utils" },
        { Qvx::kLayersStackSelectionLog, "Layers stack selection" },
        { Qvx::kActionViewLog, "Action view" },
        { Qvx::kLayerActionsLog, "Layer actions" },
        { Qvx::kLayerViewLog, "Layer view" },
        { Qvx::kStackActionsViewLog, "Stack Actions View" },
        { Qvx::kTweaksViewLog, "Tweaks view" },
        { Qvx::kActionFillViewLog, "Action Fill View" },
        { Qvx::kAnchorPointViewLog, "Anchor point view" },
        { Qvx::kChannelViewLog, "Channel view" },
        { Qvx::kMaterialViewLog, "Material view" },
        { Qvx::kEffectLevelsViewLog, "Effect Levels View" },
        { Qvx::kEffectProceduralViewLog, "Effect Procedural View" },
        { Qvx::kEffectSelectColorViewLog, "Effect Select Color View" },
        { Qvx::kCompareMaskViewLog, "Compare Mask View" },
        { Qvx::kGeneratorViewLog, "Generator view" },
        { Qvx::kDecalViewLog, "Decal view" },
        { Qvx::kLayerInstanceViewLog, "Layer instance view" },
        { Qvx::kToolbarBrushParametersViewLog, "toolbar brush parameters view" },
        { Qvx::kToolbarDecalParametersViewLog, "toolbar decal parameters view" },
        { Qvx::kToolViewLog, "Tool view" },
        { Qvx::kBrushParametersViewLog, "Brush parameters view" },
        { Qvx::kParticleParametersViewLog, "Particle Parameters View" },
        { Qvx::kProjectionParametersViewLog, "Projection parameters view" },
        { Qvx::kStencilParamsViewLog, "Stencil params view" },
        { Qvx::kMaterialParametersViewLog, "Material parameters view" },
        { Qvx::kEffectTavrelViewLog, "Effect Tavrel View" },
        { Qvx::kTavrelAttributesViewLog, "Tavrel attributes view" },
        { Qvx::kDynamicStrokeViewLog, "Dynamic Stroke View" },
        { Qvx::kTavrelTweaksDelegateLog, "Tavrel Tweaks Delegate" },
        { Qvx::kSourceParamsViewLog, "Source params view" },
        { Qvx::kMaterialModeParametersViewLog, "Material mode parameters view" },
        { Qvx::kSourceReferenceViewLog, "Source reference view" },
        { Qvx::kSourceSelectorLog, "Source Selector" },
        { Qvx::kTriplanarViewLog, "Triplanar view" },
        { Qvx::kLevelsViewLog, "Levels View" },
        { Qvx::kPrimitiveViewLog, "Primitive View" },
        { Qvx::kPrimitiveEditorsLog, "Primitive Editors" },
        { Qvx::kProceduralViewLog, "Procedural view" },
    };
    QSet<QString> seen;
    for (const Row& row : rows) {
        EXPECT_EQ(row.channel, QLatin1String(row.text));
        // Must precede the insert, or every row would find its own name. This reports which name
        // is repeated, which the final size alone would not.
        EXPECT_FALSE(seen.contains(row.channel)) << row.text;
        seen.insert(row.channel);
    }
    // Equals the number of rows when all names differ. A new row needs this number raised; a
    // channel left out of the table is not noticed here.
    EXPECT_EQ(seen.size(), 40);
}

TEST(ViewsLogChannels, TheTilingModesInKeyOrder)
{
    // The outer parentheses are needed because the preprocessor would otherwise split the macro's
    // arguments at the commas inside the braces.
    EXPECT_EQ(Qvx::kTilingModeNames.keys(), (QList<int> { 0, 1, 2, 3 }));
    // Pairs with the keys by position: 0 is "No Tiling" and 3 is "H and V Tiling". A list of
    // another length also fails, so a fifth mode needs both lists extended.
    EXPECT_EQ(Qvx::kTilingModeNames.values(),
        (QStringList { "No Tiling", "Horizontal Tiling", "Vertical Tiling", "H and V Tiling" }));
}

} // namespace
