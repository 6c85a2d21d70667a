/*
 * Builds an export map from a map id and checks which source channels it lists and in what order.
 * A table pairs ids with the alpha choice and an optional stack, then compares the flattened
 * channels with the expected pairs. In those pairs 0, 1 and 2 are the colour components, 3 is
 * alpha and 4 is a single grey value.
 */
#include "export/src/ExportMaps.h"

#include "datautils/tests/TextureSetDocument.h"

#include <gtest/gtest.h>
#include <utility>
#include <vector>

using namespace Qvx;
using DataUtilsTest::TextureSetDocument;

namespace {

// (mapIdType, channelSrc) of each channel, after checking every channel stores `mapId` itself.
std::vector<std::pair<int, int>> channelsOf(const ExportData::DataExportMap& map, const MapID& mapId)
{
    std::vector<std::pair<int, int>> out;
    for (std::size_t i = 0; i < map.channels.size(); ++i) {
        const ExportData::DataExportChannel& channel = map.channels[i];
        // The explicit size keeps zero bytes inside the id, which a length found by terminator
        // would cut short.
        const QByteArray bytes(channel.mapId.data(), int(channel.mapId.size()));
        // EXPECT, because gtest's ASSERT macros can't be used in a function that returns a value.
        EXPECT_EQ(MapID(channel.mapIdType.value, bytes), mapId);
        out.emplace_back(channel.mapIdType.value, channel.channelSrc.value);
    }
    return out;
}

} // namespace

TEST(ExportMaps, ChannelsFollowTheSourceAndTheStack)
{
    TextureSetDocument doc;
    // Height comes first, so taking the first channel's format for the base colour would give grey
    // and fail the colour rows.
    Object stack = doc.addStack(doc.material, "Formats", { { 0x2, 3 }, { 0x1, 2 } }); // height L16, base RGB8
    using P = std::vector<std::pair<int, int>>;
    struct Case
    {
        const char* what;
        MapID id;
        bool keepAlpha;
        Object stack;
        P expected;
    };
    // Without alpha, a grey id gives one entry and a colour id three; alpha adds source 3 at the
    // end. Base colour is RGB8 in the stack, so with alpha it gives 0, 1, 2, 3. Rows with an empty
    // Object have no stack format to consult.
    const Case cases[] = {
        { "white with alpha", MapID(MapIdType::Constant, 1u), true, Object(), { { 0, 4 }, { 0, 3 } } },
        { "grey height", MapID(MapIdType::DocumentChannel, 0x2u), false, stack, { { 1, 4 } } },
        { "colour base", MapID(MapIdType::DocumentChannel, 0x1u), false, stack, { { 1, 0 }, { 1, 1 }, { 1, 2 } } },
        { "colour base, alpha", MapID(MapIdType::DocumentChannel, 0x1u), true, stack,
            { { 1, 0 }, { 1, 1 }, { 1, 2 }, { 1, 3 } } },
        // Channel type 0 never gets alpha.
        { "type 0, alpha", MapID(MapIdType::DocumentChannel, 0u), true, Object(), { { 1, 4 } } },
        { "object channel type 0", MapID(MapID::ObjectChannel { 42, 0 }), true, Object(), { { 4, 4 } } },
        { "object channel height", MapID(MapID::ObjectChannel { 42, 2 }), true, Object(), { { 4, 4 }, { 4, 3 } } },
        { "no-stack roughness", MapID(MapIdType::DocumentChannel, 0x80u), false, Object(), { { 1, 4 } } },
        { "no-stack normal", MapID(MapIdType::DocumentChannel, 0x400000u), false, Object(),
            { { 1, 0 }, { 1, 1 }, { 1, 2 } } },
        { "virtual grey, alpha", MapID(QStringLiteral("ao_mixed")), true, Object(), { { 2, 4 }, { 2, 3 } } },
        { "virtual colour, alpha", MapID(QStringLiteral("Normal_OpenGL")), true, Object(),
            { { 2, 0 }, { 2, 1 }, { 2, 2 }, { 2, 3 } } },
        { "virtual unknown", MapID(QStringLiteral("nothing")), false, Object(), { { 2, 0 }, { 2, 1 }, { 2, 2 } } },
        { "mesh curvature", MapID(MapIdType::MeshMap, 2u), false, Object(), { { 3, 4 } } },
        { "mesh normal", MapID(MapIdType::MeshMap, 6u), false, Object(), { { 3, 0 }, { 3, 1 }, { 3, 2 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The accented letter shows that the path is stored as UTF-8: U+00E9 becomes the two bytes
        // C3 A9.
        const ExportData::DataExportMap map = makeExportMap(c.id, QStringLiteral("$mesh_é"), c.keepAlpha, c.stack);
        EXPECT_EQ(map.path, std::string("$mesh_\xc3\xa9"));
        EXPECT_EQ(channelsOf(map, c.id), c.expected);
    }
}
