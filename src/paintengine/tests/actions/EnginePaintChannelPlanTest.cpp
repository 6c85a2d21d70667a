/*
 * Checks planPaintChannel() by itself, without a document or a graph: a channel's settings and
 * lists of sources go in, and the chosen colour source, node kind and stamps key come out. A
 * second test compares the member tables of the stroke's mirrors with the classes they describe,
 * so a field added on one side alone is noticed. The mirrors are built straight over data objects
 * on the stack, with a null first argument.
 */
#include "paintengine/src/actions/EnginePaintChannelPlan.h"

#include "paintdata/src/DataChannelType.h"
#include "paintdata/src/DataSources.h"
#include "paintengine/src/actions/EngineActionPaintBase.h"
#include "paintengine/src/mirrors/EngineBrush.h"
#include "paintengine/src/mirrors/EngineLayerColor.h"
#include "paintengine/src/mirrors/EngineSourceUniformJitter.h"
#include "paintengine/src/mirrors/EngineStackActions.h"
#include "paintengine/src/mirrors/EngineStroke.h"

#include <gtest/gtest.h>
#include <memory>

namespace Qvx::PaintEngine {
namespace {

using namespace PaintData;

constexpr uint32_t kBase = DataChannelType_BaseColor;
constexpr uint32_t kNormal = DataChannelType_Normal;
constexpr uint32_t kRough = DataChannelType_Roughness;

// A sampled source standing in for a bitmap: not a plain colour.
class SampledSource : public EngineSourceBase
{
public:
    using EngineSourceBase::EngineSourceBase;
    // Planning needs no pixels, so there is no renderer to give.
    std::unique_ptr<EngineSourceRendererBase> createRenderer(const EngineSourceRequest&) override { return nullptr; }
};

TEST(PaintChannelPlanTest, SourceColouriseNodeAndStampKeyPerChannel)
{
    // The data objects are declared before the mirrors that take their addresses, so they are
    // destroyed after them. The channel lists drive the rows: base colour and normal are in both
    // colour sources, roughness only in the sampled one, and the transparency source lists
    // roughness alone.
    DataSourceUniform plainData;
    plainData.channelTypes = kBase | kNormal;
    DataSourceBase sampledData;
    sampledData.channelTypes = kBase | kRough | kNormal;
    DataSourceBase maskData;
    maskData.channelTypes = kRough;
    EngineSourceUniform plain(nullptr, &plainData);
    SampledSource sampled(nullptr, &sampledData);
    SampledSource transparency(nullptr, &maskData);

    using K = EnginePaintNodeKind;
    struct Row
    {
        const char* name;
        // Filled by position: channel, projection, wrap, stencil present, stencil after blending,
        // strokes, duplicates. Reordering the struct's fields would change what the rows mean.
        EnginePaintChannelSettings settings;
        std::vector<EngineSourceBase*> colors;
        EngineSourceBase* color;
        bool colorize;
        K node;
        // Channel, colour source and transparency source. Base colour and normal expect no third
        // entry although a transparency source is passed to every row, because that source doesn't
        // list them.
        EngineStampsKey key;
    };
    // The same two sources in both orders, since the first one that lists the channel wins: normal
    // takes the plain source here and the sampled one from the list below. Roughness skips the
    // plain source even when it comes first.
    const std::vector<EngineSourceBase*> plainFirst { &plain, &sampled };
    const std::vector<EngineSourceBase*> sampledFirst { &sampled, &plain };
    const Row rows[] = {
        { "plain colour: colourised, shared coverage key", { kBase }, plainFirst, &plain, true, K::Colorize,
            { 0, nullptr, nullptr } },
        { "channel no colour lists: passes through", { 0x2000 }, plainFirst, nullptr, false, K::PassThrough, {} },
        { "roughness from the second source", { kRough }, plainFirst, &sampled, false, K::BlendPremul,
            { kRough, &sampled, &transparency } },
        { "sampled normal: normal blend", { kNormal }, sampledFirst, &sampled, false, K::BlendNormal,
            { kNormal, &sampled, nullptr } },
        { "plain normal colourises too", { kNormal }, plainFirst, &plain, true, K::Colorize, { 0, nullptr, nullptr } },
        { "projection: blended", { kBase, true }, plainFirst, &plain, false, K::BlendPremul,
            { kBase, &plain, nullptr } },
        { "projection without wrap (3): colourised", { kBase, true, 3 }, plainFirst, &plain, true, K::Colorize,
            { 0, nullptr, nullptr } },
        { "stencil before blending: blended", { kBase, false, 0, true, false, 1, 0 }, plainFirst, &plain, false,
            K::BlendPremul, { kBase, &plain, nullptr } },
        { "stencil after blending: colourised", { kBase, false, 0, true, true, 1, 0 }, plainFirst, &plain, true,
            K::Colorize, { 0, nullptr, nullptr } },
        { "after blending needs a stroke", { kBase, false, 0, true, true, 0, 0 }, plainFirst, &plain, false,
            K::BlendPremul, { kBase, &plain, nullptr } },
        { "duplicates put the stencil before", { kBase, false, 0, true, true, 2, 1 }, plainFirst, &plain, false,
            K::BlendPremul, { kBase, &plain, nullptr } },
        { "mask channel: the first source", { 0 }, sampledFirst, &sampled, false, K::BlendPremul,
            { 0, &sampled, &transparency } }, // and the first transparency source
        { "no colour sources", { kBase }, {}, nullptr, false, K::PassThrough, {} },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Handed to every row, so a null in an expected key means the source was turned down, not
        // that it was absent. For channel 0 it is taken without looking at its channel list.
        const std::vector<EngineSourceBase*> transparencies { &transparency };
        const EnginePaintChannelPlan plan = planPaintChannel(row.settings, row.colors, transparencies);
        EXPECT_EQ(plan.colorSource, row.color);
        EXPECT_EQ(plan.colorize, row.colorize);
        EXPECT_EQ(plan.node, row.node);
        // A channel that passes through has no stamps, so its key is not compared.
        if (row.node != K::PassThrough) {
            EXPECT_TRUE(plan.stampsKey == row.key);
        }
    }
    // Two colourised channels with the same transparency source read one stamp node.
    const EnginePaintChannelPlan a = planPaintChannel({ kBase }, plainFirst, {});
    const EnginePaintChannelPlan b = planPaintChannel({ kNormal }, plainFirst, {});
    // Both keys come out as channel 0 with two nulls, although the channels asked for differ.
    EXPECT_TRUE(a.stampsKey == b.stampsKey);
}

// Puts what a table reports (entries, base, document class) beside what is expected of it (size,
// parent), so that tables of different classes fit in one array.
struct TableRow
{
    const char* name;
    std::size_t entries;
    const EngineObjectBase::Members* base;
    const PaintData::ClassDescriptor* documentClass;
    std::size_t size;
    const EngineObjectBase::Members* parent;
};

// The class is a template argument because each table is reached through a static instance(); the
// row that comes back no longer depends on the type.
template <typename T> TableRow rowOf(const char* name, std::size_t size, const EngineObjectBase::Members* parent)
{
    const auto& t = T::Members::instance();
    return { name, t.size(), t.base(), t.documentClass(), size, parent };
}

// Every table of the stroke's road: one entry per field of its document class, chained to its base's.
TEST(PaintChannelPlanTest, MemberTablesOfTheStrokeMirrors)
{
    // The sizes are written by hand and count a class's own fields, not the inherited ones: the
    // jittered source has 2, on top of 1 from the uniform source and 2 from the source base. A new
    // document field needs a table entry and a new number here.
    const TableRow rows[] = {
        rowOf<EngineStroke>("EngineStroke", 11, nullptr),
        rowOf<EngineBrush>("EngineBrush", 10, nullptr),
        rowOf<EngineSourceBase>("EngineSourceBase", 2, nullptr),
        rowOf<EngineSourceUniform>("EngineSourceUniform", 1, &EngineSourceBase::Members::instance()),
        rowOf<EngineSourceUniformJitter>("EngineSourceUniformJitter", 2, &EngineSourceUniform::Members::instance()),
        rowOf<EngineStackActions>("EngineStackActions", 1, nullptr),
        rowOf<EngineLayerBase>("EngineLayerBase", 9, nullptr),
        rowOf<EngineLayerPaintBase>("EngineLayerPaintBase", 1, &EngineLayerBase::Members::instance()),
        rowOf<EngineActionPaintBase>("EngineActionPaintBase", 1, &EngineActionBrushBase::Members::instance()),
    };
    for (const TableRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.entries, row.size);
        // Ties the number to the document class as well, so a field added there without a table
        // entry fails even while the table still matches its old size.
        EXPECT_EQ(row.documentClass->fieldCount, row.size);
        EXPECT_EQ(row.base, row.parent);
    }
    DataLayerColor layer;
    EngineLayerColor mirror(nullptr, &layer);
    // The colour layer's mirror adds no table of its own and answers with that of its paint base,
    // so field indices for it are those of the base classes.
    EXPECT_EQ(mirror.members(), &EngineLayerPaintBase::Members::instance());
}

} // namespace
} // namespace Qvx::PaintEngine
