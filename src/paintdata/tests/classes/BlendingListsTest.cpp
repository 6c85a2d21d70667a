/*
 * Checks the order, modes and opacity of the blending lists that the library fills in. The tests
 * build lists through the standard, single-entry and one-mode forms and compare them entry by
 * entry through expectEntry.
 */
#include "paintdata/src/DataBlendingLists.h"

#include <gtest/gtest.h>

using namespace Qvx::PaintData;

namespace {

struct Entry
{
    std::uint32_t channelTypes;
    DataBlendingMode mode;
};

// The index appears only in the failure message, to tell entries apart inside loops. Opacity is
// expected to be full in all these lists.
void expectEntry(const DataBlending& blending, Entry expected, std::size_t index)
{
    EXPECT_EQ(blending.channelTypes, expected.channelTypes) << "entry " << index;
    EXPECT_EQ(blending.blendingMode, expected.mode) << "entry " << index;
    EXPECT_EQ(blending.opacity, 1.0f) << "entry " << index;
}

} // namespace

TEST(BlendingLists, StandardBlendingEndsWithItsSpecialChannels)
{
    DataArray<DataBlending> list;
    standardLayerBlending(list);
    // An ASSERT, since the indexing below would run past a shorter list.
    ASSERT_EQ(list.size(), 28u);

    // The other channel types by descending bit, then ambient occlusion, normal and height.
    std::size_t index = 0;
    // Three of the 28 types are skipped, so the loop covers entries 0 to 24.
    for (int bit = channelTypeCount - 1; bit >= 0; --bit) {
        const std::uint32_t type = 1u << bit;
        if (type == DataChannelType_Height || type == DataChannelType_Normal || type == DataChannelType_AO) {
            continue;
        }
        expectEntry(list[index], { type, DataBlendingMode_Normal }, index);
        ++index;
    }
    // The loop derives types from bit numbers; these two lines tie its ends to named channels.
    EXPECT_EQ(list[0].channelTypes, std::uint32_t(DataChannelType_Scattering));
    EXPECT_EQ(list[24].channelTypes, std::uint32_t(DataChannelType_BaseColor));
    expectEntry(list[25], { DataChannelType_AO, DataBlendingMode_Multiply }, 25);
    expectEntry(list[26], { DataChannelType_Normal, DataBlendingMode_NM_Oriented }, 26);
    expectEntry(list[27], { DataChannelType_Height, DataBlendingMode_LinearDodge }, 27);
}

TEST(BlendingLists, SingleEntryAndOneModeForms)
{
    DataArray<DataBlending> single;
    standardLayerBlending(single, true);
    ASSERT_EQ(single.size(), 1u);
    expectEntry(single[0], { 0, DataBlendingMode_Normal }, 0);

    DataArray<DataBlending> passthru;
    oneModeLayerBlending(passthru, DataBlendingMode_Passthru);
    ASSERT_EQ(passthru.size(), 28u);
    for (std::size_t i = 0; i < passthru.size(); ++i) {
        // Entry 0 is bit 27 and entry 27 is bit 0, with no special place for height, normal or
        // ambient occlusion here.
        expectEntry(passthru[i], { 0x8000000u >> i, DataBlendingMode_Passthru }, i);
    }
}

TEST(BlendingLists, NewEntriesGoInFrontOfExistingOnes)
{
    DataArray<DataBlending> list;
    addChannelBlending(list, DataChannelType_Emissive, DataBlendingMode_Screen);
    addChannelBlending(list, DataChannelType_Opacity | DataChannelType_Metallic, DataBlendingMode_Overlay);
    ASSERT_EQ(list.size(), 2u);
    expectEntry(list[0], { DataChannelType_Opacity | DataChannelType_Metallic, DataBlendingMode_Overlay }, 0);
    expectEntry(list[1], { DataChannelType_Emissive, DataBlendingMode_Screen }, 1);

    // Filling a list that already has entries keeps them and moves them back by one.
    standardLayerBlending(list, true);
    ASSERT_EQ(list.size(), 3u);
    expectEntry(list[0], { 0, DataBlendingMode_Normal }, 0);
    expectEntry(list[2], { DataChannelType_Emissive, DataBlendingMode_Screen }, 2);
}
