/*
 * Pins the texts and the baker table that BakingConstants.h declares, so that a changed character
 * or a reordered entry fails here.
 */
#include "baking/src/BakingConstants.h"

#include <gtest/gtest.h>

namespace Qvx::test {
namespace {

using namespace Qvx::Baking;

TEST(BakingConstants, ChannelsParametersAndMapBakers)
{
    // The comparison is exact, so the leading space in " Baker common parameters view" is part of
    // the expected text.
    EXPECT_EQ(
        (QStringList { kBakingLog, kBakerTweaksViewLog, kProcessingContextLog, kBakingDialogLog, kBakingDocumentLog,
            kNormalMapPropertiesLog, kBakerCommonParametersViewLog, kBakerMapDefinitionViewLog }),
        (QStringList { "Baking", "Baker Tweaks View", "Processing Context", "Baking dialog", "Baking Document",
            "NormalMapProperties", " Baker common parameters view", "Baker map definition view" }));
    EXPECT_STREQ(kHighPolySuffixParameter, "CustomTweaks.Hp_Suffix_Identifier");
    EXPECT_STREQ(kLowPolySuffixParameter, "CustomTweaks.Lp_Suffix_Identifier");
    EXPECT_STREQ(kFilterMethodParameter, "FilterMethod");
    EXPECT_STREQ(kNormalMapBitmapMember, "normalMapBitmap");
    QStringList bakers;
    // Usage and id are joined into one string per entry, so the single list comparison also fixes
    // the order of kMapBakers, which does not follow the usage numbers.
    for (const MapBaker& baker : kMapBakers)
        bakers << QStringLiteral("%1 %2").arg(baker.usage).arg(QString::fromLatin1(baker.bakerId));
    EXPECT_EQ(bakers,
        (QStringList { "6 GLMapBakerManager.NormalFromDetail", "3 GLMapBakerManager.NormalWS",
            "0 GLMapBakerManager.ColorFromDetail", "1 GLMapBakerManager.AOFromDetail", "2 GLMapBakerManager.Curvature",
            "4 GLMapBakerManager.Position", "5 GLMapBakerManager.ThicknessFromDetail" }));
}

} // namespace
} // namespace Qvx::test
