/*
 * Tests the way from a source's settings to a rendered colour or cached picture: formats are
 * normalised and feed the keys that identify a picture, sources build and reuse renderers per
 * request, a list picks the source for a channel and lets listeners add node inputs, and a cache
 * keeps pictures within a byte budget. Expected key hashes are rebuilt with mix(), which is first
 * compared with Boost. The mirrors work on data structs owned by the tests, so those structs are
 * declared first and outlive them. The render() calls get a null context, which constant colours
 * can do without.
 */
#include "paintdata/src/DataSources.h"
#include "paintengine/src/actions/EngineSourcesList.h"
#include "paintengine/src/core/EngineDagNodeBase.h"
#include "paintengine/src/mirrors/EngineSourceKey.h"
#include "paintengine/src/mirrors/EngineSourceRenderCache.h"
#include "paintengine/src/mirrors/EngineSourceRenderCached.h"
#include "paintengine/src/mirrors/EngineSourceUniformJitter.h"

#include <QColor>
#include <boost/container_hash/hash.hpp>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <set>
#include <vector>

namespace Qvx::PaintEngine {
namespace {

using namespace PaintData;

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Boost 1.74's 64-bit hash_combine, written out: first checked against the library itself.
uint64_t mix(uint64_t h, uint64_t k)
{
    const uint64_t m = 0xc6a4a7935bd1e995ull;
    // A zero still counts: k stays 0 through all three steps, yet h is multiplied and gets the
    // constant added, so folding in a zero field changes the hash. The unsigned products wrap
    // modulo 2^64, as the formula needs.
    k *= m;
    k ^= k >> 47;
    k *= m;
    h ^= k;
    h *= m;
    return h + 0xe6546b64ull;
}

uint64_t bitsOf(float f)
{
    uint32_t b = 0;
    // Copies the bit pattern, where a cast would convert the value; the upper 32 bits of the
    // result stay 0. For -0 this gives the sign bit, so the key tests below write 0 for it by
    // hand.
    std::memcpy(&b, &f, 4);
    return b;
}

TEST(SourceFormatTest, NormaliseEqualityAndHash)
{
    struct NormRow
    {
        EngineSourceFormat in, out;
    };
    // The fifth and sixth numbers are source and target alpha: 1 premultiplied, 2 straight, 3
    // none. Where either side has no alpha to give or take, normalising settles on 3, except that
    // premultiplied into none keeps its 1, as the colour is already scaled.
    const NormRow norms[] = {
        { { 2, 0, 0, 1, 1, 1, 0 }, { 2, 0, 0, 1, 1, 3, 0 } }, // grey only: no target alpha
        { { 4, 3, 3, 2, 1, 1, 0 }, { 4, 1, 1, 2, 1, 1, 0 } }, // passthru read as linear
        { { 4, 1, 2, 2, 3, 1, 0 }, { 4, 1, 2, 2, 3, 3, 0 } }, // no source alpha
        { { 4, 1, 2, 2, 2, 3, 0 }, { 4, 1, 2, 2, 3, 3, 0 } }, // straight into none
        { { 4, 1, 2, 2, 1, 3, 0 }, { 4, 1, 2, 2, 1, 3, 0 } }, // premultiplied into none stays
    };
    for (const NormRow& row : norms) {
        EngineSourceFormat f = row.in;
        f.normalize();
        // The semantic is compared on its own because equality skips it when both colour spaces
        // are given, so a changed semantic would otherwise go unnoticed.
        EXPECT_TRUE(f == row.out && f.semantic == row.out.semantic) << row.in.layout << row.in.sourceColorSpace;
    }

    EngineSourceFormat a { 4, 1, 2, 2, 2, 3, 1 };
    EngineSourceFormat b = a;
    b.semantic = 4;
    EXPECT_EQ(a, b); // both colour spaces given: the semantic does not count
    EXPECT_EQ(a.hash(), b.hash());
    // With the source colour space at 0 the semantic decides again: a has 2 and b has 4, so both
    // equality and hash must now differ.
    a.sourceColorSpace = b.sourceColorSpace = 0;
    EXPECT_NE(a, b);
    EXPECT_NE(a.hash(), b.hash());
    // b gets a's semantic back, which leaves mipmapped as the sole difference.
    b.mipmapped = 0;
    b.semantic = 2;
    EXPECT_NE(a, b);

    struct HashRow
    {
        EngineSourceFormat f;
        uint64_t hash;
    };
    // Read from the lowest hex digit, a hash holds layout, source and target colour space, source
    // and target alpha, then mipmapped plus twice the semantic. The second row gives 4, 0, 2, 2, 3
    // and 1 + 2*3 = 7, so 0x732204. In the first row both colour spaces are set, so semantic 7
    // drops out and the top digit is 1. A layout of -1 is sign-extended and fills all 64 bits.
    const HashRow hashes[] = {
        { { 4, 1, 2, 7, 2, 3, 1 }, 0x132214u },
        { { 4, 0, 2, 3, 2, 3, 1 }, 0x732204u },
        { { 3, 1, 0, 1, 0, 0, 0 }, 0x200013u },
        { { -1, 1, 1, 1, 0, 0, 0 }, ~uint64_t(0) },
    };
    for (const HashRow& row : hashes)
        EXPECT_EQ(row.f.hash(), row.hash) << std::hex << row.hash;

    // The conversion block is the same struct under its own names.
    ConversionParams p { 1, 2, 3, 4, 5, 6, 7 };
    EXPECT_EQ(p.outputLayout(), 1);
    EXPECT_EQ(p.advectionMode(), 4);
    EXPECT_EQ(p.surfaceOption(), 7);
}

TEST(SourceFormatTest, SemanticsAndColourSpaces)
{
    // Pairs of channel bit and expected semantic. Channel 0, a request without a channel, gets 1,
    // the same as roughness (0x80).
    const std::pair<uint32_t, int32_t> semantics[] = { { 1, 2 }, { 4, 2 }, { 16, 2 }, { 1024, 2 }, { 0x1000000, 2 },
        { 2, 3 }, { 32, 3 }, { 0x400000, 4 }, { 0, 1 }, { 0x80, 1 } };
    for (const auto& s : semantics)
        EXPECT_EQ(channelSemantic(s.first), s.second) << s.first;
    EXPECT_EQ(defaultColorSpace(2), 1);
    EXPECT_EQ(defaultColorSpace(4), 5);
    EXPECT_EQ(defaultColorSpace(3), 3);
    // The flag picks between two spaces for one semantic: 2 gives 1 or 2. For semantic 1 false
    // gives 3, not the 4 that semantic 3 gets.
    EXPECT_EQ(colorSpaceFor(2, true), 1);
    EXPECT_EQ(colorSpaceFor(2, false), 2);
    EXPECT_EQ(colorSpaceFor(3, false), 4);
    EXPECT_EQ(colorSpaceFor(4, false), 6);
    EXPECT_EQ(colorSpaceFor(1, false), 3);
}

TEST(SourceKeyTest, TheFourKindsHashAsBoostCombinesAndCompareByValue)
{
    // The values cover zero, the largest 32-bit number and all 64 bits set, so a helper that cut
    // or extended the value wrongly would fail here, before the key checks that depend on it.
    for (uint64_t k : { uint64_t(0), uint64_t(1), uint64_t(0xFFFFFFFFu), ~uint64_t(0) }) {
        std::size_t seed = 12345;
        boost::hash_combine(seed, k);
        EXPECT_EQ(seed, mix(12345, k));
    }

    // Uniform: seed 0, each float's pattern; -0 as +0; NaN never equal, not even to itself.
    const EngineSourceKeyPtr u1 = makeSourceKey(EngineUniformDesc(0.25f, -0.0f, 1.0f, 0.5f));
    const EngineSourceKeyPtr u2 = makeSourceKey(EngineUniformDesc(0.25f, 0.0f, 1.0f, 0.5f));
    EXPECT_TRUE(u1->equals(*u2));
    // The second fold takes 0 although u1 was given -0.0f, whose own pattern has the sign bit set.
    // Keys that compare equal need equal hashes, so the zero's sign must be dropped in both.
    EXPECT_EQ(u1->hash(), mix(mix(mix(mix(0, bitsOf(0.25f)), 0), bitsOf(1.0f)), bitsOf(0.5f)));
    EXPECT_EQ(u1->hash(), u2->hash());
    const EngineSourceKeyPtr un = makeSourceKey(EngineUniformDesc(kNaN, 0, 0, 1));
    EXPECT_FALSE(un->equals(*un));

    // Bitmap: format hash, width and height zero-extended, url bytes sign-extended.
    EngineBitmapDesc bd { std::string("a\xff", 2), -1, 16, { 4, 1, 2, 2, 2, 3, 1 } };
    const EngineSourceKeyPtr b1 = makeSourceKey(bd);
    EXPECT_EQ(b1->hash(), mix(mix(mix(mix(0x132214u, 4294967295u), 16), uint64_t('a')), ~uint64_t(0)));
    EngineBitmapDesc bd2 = bd;
    bd2.format.semantic = 4;
    EXPECT_TRUE(b1->equals(*makeSourceKey(bd2)));
    // Clearing the source colour space on both sides brings the semantic back into the comparison,
    // 2 against 4, so the keys that matched just above now differ.
    bd2.format.sourceColorSpace = bd.format.sourceColorSpace = 0;
    EXPECT_FALSE(makeSourceKey(bd)->equals(*makeSourceKey(bd2)));
    EXPECT_FALSE(b1->equals(*u1));
    bd2 = bd;
    bd2.url = "a";
    EXPECT_FALSE(makeSourceKey(bd)->equals(*makeSourceKey(bd2)));

    // Procedural: format, output ids, each tweak folded on its input id (an image by its key's hash), url.
    EngineProceduralDesc pd;
    pd.url = "p";
    pd.outputId = 3;
    pd.alphaOutputId = 0;
    pd.format = { 4, 1, 2, 2, 2, 3, 1 };
    pd.tweaks.push_back({ 9, { 1, 2, 3, 4 }, nullptr });
    pd.tweaks.push_back({ 10, { 0, 0, 0, 0 }, u1 });
    // Each tweak has a hash of its own, seeded with its input id, and that one number is folded
    // into the key. A tweak with an image folds the image's hash in place of the four words.
    const uint64_t t0 = mix(mix(mix(mix(9, 1), 2), 3), 4);
    const uint64_t t1 = mix(10, u1->hash());
    const EngineSourceKeyPtr p1 = makeSourceKey(pd);
    EXPECT_EQ(p1->hash(), mix(mix(mix(mix(mix(0x132214u, 3), 0), t0), t1), uint64_t('p')));
    EngineProceduralDesc pd2 = pd;
    pd2.tweaks[1].words = { 7, 7, 7, 7 }; // words do not count beside an image
    // u2 is another object than u1 but equal by value, so this passes only if images are compared
    // through their keys and not by pointer.
    pd2.tweaks[1].image = u2;
    EXPECT_TRUE(p1->equals(*makeSourceKey(pd2)));
    pd2.tweaks[0].words[3] = 5;
    EXPECT_FALSE(p1->equals(*makeSourceKey(pd2)));
    pd2 = pd;
    // Without its image the tweak falls back to its words, so it is no longer the same input even
    // though the id and the words are unchanged.
    pd2.tweaks[1].image.reset();
    EXPECT_FALSE(p1->equals(*makeSourceKey(pd2)));

    // Reference: node id as seed, then each field in turn (floats as patterns, -0 as +0).
    EngineReferenceSourceDesc rd;
    rd.nodeId = 77;
    // The version is widened without sign, to 4294967295, but the layout -2 with its sign, to a
    // number with nearly all 64 bits set; the expected hash below spells out both.
    rd.nodeVersion = 0xFFFFFFFFu;
    rd.nodeTag = 5;
    rd.layout = -2;
    rd.colorSpace = 1;
    rd.alphaType = 2;
    rd.levels.fill(0.0f);
    rd.levels[2] = 1.0f;
    rd.levels[4] = -0.0f;
    rd.clamp = 1;
    rd.alphaMatte = 0;
    uint64_t h = 77;
    h = mix(h, 0xFFFFFFFFu);
    h = mix(h, 5);
    h = mix(h, uint64_t(int64_t(-2)));
    h = mix(h, 1);
    h = mix(h, 2);
    // All 15 levels are folded one by one: index 2 as the pattern of 1.0f and the rest as 0,
    // including index 4, which holds -0.0f.
    for (int i = 0; i < 15; ++i)
        h = mix(h, i == 2 ? bitsOf(1.0f) : 0);
    h = mix(mix(h, 1), 0);
    const EngineSourceKeyPtr r1 = makeSourceKey(rd);
    EXPECT_EQ(r1->hash(), h);
    EngineReferenceSourceDesc rd2 = rd;
    rd2.levels[4] = 0.0f;
    EXPECT_TRUE(r1->equals(*makeSourceKey(rd2)));
    rd2.levels[7] = kNaN;
    EXPECT_FALSE(makeSourceKey(rd2)->equals(*makeSourceKey(rd2)));
}

// An owner that takes the sources' records.
class SourceOwner : public EngineObjectBase
{
public:
    explicit SourceOwner(DataObjectBase* snapshot)
        : EngineObjectBase(nullptr, snapshot)
    {
    }
    void onUnhandledChange(const EngineChangeSet*) override { }
    // Keeps a copy of each record in order of arrival, so that tests can count the changes and
    // look at their masks.
    void pushChange(const MemberChange& change) override { received.push_back(change); }
    std::vector<MemberChange> received;
};

struct SourceScene
{
    SourceScene() { ownerCopy.uid = 1; }
    // The type D selects the descriptor that the field index belongs to. A field of the base class
    // therefore has to be committed with the data cast to DataSourceBase, or the index would be
    // looked up in the wrong class.
    template <typename D> void commit(EngineObjectBase& mirror, const D& edited, uint32_t field)
    {
        const MemberEntry entry { D::staticDescriptor(), field };
        EngineObjectContext context;
        mirror.applyChanges(context, nullptr, &entry, 1, edited);
    }
    // Declared before owner, which takes its address while being constructed and is destroyed
    // first.
    DataObjectBase ownerCopy;
    SourceOwner owner { &ownerCopy };
};

EngineSourceRequest request(int32_t layout, int32_t channel)
{
    EngineSourceRequest r;
    r.layout = layout;
    r.channelType = channel;
    return r;
}

TEST(UniformSourceTest, ColoursRendererReuseAndChanges)
{
    SourceScene scene;
    DataSourceUniform data;
    data.uid = 5;
    data.channelTypes = DataChannelType_BaseColor | DataChannelType_Roughness;
    data.opacity = 0.5f;
    data.color = Float3(0.2f, 0.4f, 0.9f);
    EngineSourceUniform source(&scene.owner, &data);
    EXPECT_TRUE(source.isPlainUniform());

    struct Row
    {
        int32_t layout;
        std::array<float, 4> color;
    };
    // Layouts 2 and 3 store one grey, the mean of the components: (0.2 + 0.4 + 0.9) / 3 = 0.5.
    // Layout 4 keeps the colour. Alpha is the opacity, 0.5, in each row.
    const Row rows[]
        = { { 3, { 0.5f, 0.5f, 0.5f, 0.5f } }, { 4, { 0.2f, 0.4f, 0.9f, 0.5f } }, { 2, { 0.5f, 0.5f, 0.5f, 0.5f } } };
    for (const Row& row : rows) {
        EngineSourceRendererBase* r = source.getRenderer(request(row.layout, DataChannelType_BaseColor));
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->kind(), 0u);
        const std::unique_ptr<EngineSourceRender> render = r->render(nullptr, {}, {});
        EXPECT_EQ(render->surface(), nullptr);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(render->color[std::size_t(i)], row.color[std::size_t(i)]) << row.layout << " " << i;
    }
    EXPECT_EQ(source.rendererCount(), 3u);
    // Same layout, another listed channel: the same renderer; a request without channel never matches.
    EngineSourceRendererBase* base4 = source.getRenderer(request(4, DataChannelType_BaseColor));
    EXPECT_EQ(source.getRenderer(request(4, DataChannelType_Roughness)), base4);
    EXPECT_EQ(source.rendererCount(), 3u);
    // Channel 0 matches no existing renderer, even one with the same layout, so this call builds a
    // fourth.
    EXPECT_NE(source.getRenderer(request(4, 0)), base4);
    EXPECT_EQ(source.rendererCount(), 4u);

    // Any change: one full record to the owner, every renderer gone, the next built from the new values.
    data.color = Float3(1, 0, 0);
    scene.commit(source, data, EngineSourceUniform::Color);
    data.opacity = 0.25f;
    // Opacity belongs to the base class, hence the cast that makes commit() use the base
    // descriptor.
    scene.commit(
        static_cast<EngineObjectBase&>(source), static_cast<const DataSourceBase&>(data), EngineSourceBase::Opacity);
    ASSERT_EQ(scene.owner.received.size(), 2u);
    // Keeping nothing and setting all bits, which is -1 as a signed number, makes this a full
    // record whatever field was edited.
    EXPECT_EQ(scene.owner.received[1].keepMask, 0);
    EXPECT_EQ(scene.owner.received[1].dirtyBits, -1);
    EXPECT_EQ(source.rendererCount(), 0u);
    const std::unique_ptr<EngineSourceRender> red
        = source.getRenderer(request(4, DataChannelType_BaseColor))->render(nullptr, {}, {});
    EXPECT_EQ(red->color, (std::array<float, 4> { 1.0f, 0.0f, 0.0f, 0.25f }));
    const std::unique_ptr<EngineSourceRender> grey
        = source.getRenderer(request(2, DataChannelType_BaseColor))->render(nullptr, {}, {});
    EXPECT_FLOAT_EQ(grey->color[0], 1.0f / 3.0f);
}

TEST(UniformSourceTest, JitteredRenderersCarryTheirAmountsAndKindTwoOnlyAboveTheThreshold)
{
    SourceScene scene;
    DataSourceUniformJitter data;
    data.uid = 6;
    data.channelTypes = DataChannelType_BaseColor;
    data.opacity = 1.0f;
    data.color = Float3(0.8f, 0.2f, 0.1f);
    data.randomSeed = 42;
    EngineSourceUniformJitter source(&scene.owner, &data);
    EXPECT_FALSE(source.isPlainUniform());
    struct Row
    {
        Float3 jitter;
        int32_t layout;
        uint32_t kind;
    };
    // The threshold lies between 0.00001 and 0.00002 and applies to the magnitude, as the last row
    // is negative. In the first row the grey layout drops hue and saturation, and with value at 0
    // no jitter is left, so the kind is 0.
    const Row rows[] = {
        { Float3(0.2f, 0.5f, 0.0f), 3, 0 }, // grey: hue and saturation dropped
        { Float3(0.2f, 0.5f, 0.0f), 4, 2 },
        { Float3(0.00001f, 0, 0), 4, 0 },
        { Float3(0.00002f, 0, 0), 4, 2 },
        { Float3(0, 0, -0.00002f), 3, 2 },
    };
    for (const Row& row : rows) {
        data.hslJitter = row.jitter;
        // The data is edited in place without a commit, so nothing drops the old renderers. Rows
        // two to four share layout 4 and would otherwise get the first one back with its old
        // amounts.
        source.clearRenderers();
        auto* r = dynamic_cast<EngineSourceUniformJitter::SourceRenderer*>(
            source.getRenderer(request(row.layout, DataChannelType_BaseColor)));
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->kind(), row.kind) << row.jitter.transpose() << " layout " << row.layout;
        EXPECT_EQ(r->seed, 42u);
        EXPECT_EQ(r->isGrey, row.layout == 3);
        if (row.layout == 3) {
            EXPECT_EQ(r->hueJitter, 0.0f);
        }
        // Its key is that of the plain colour.
        const EngineSourceRendererUniform plain(r->color, r->layout, r->channelTypes);
        // Amounts and seed stay out of the key: the jitter is applied per stamp, on top of a base
        // colour that the key describes.
        EXPECT_TRUE(r->key({})->equals(*plain.key({})));
    }
    // Three equal components count as grey in a colour layout too, so isGrey does not depend on
    // the layout alone.
    data.color = Float3(0.5f, 0.5f, 0.5f);
    source.clearRenderers();
    EXPECT_TRUE(dynamic_cast<EngineSourceUniformJitter::SourceRenderer*>(
        source.getRenderer(request(4, DataChannelType_BaseColor)))
                    ->isGrey);
    data.hslJitter = Float3(0, 0, 0);
    scene.commit(source, data, EngineSourceUniformJitter::HslJitter);
    scene.commit(source, data, EngineSourceUniformJitter::RandomSeed);
    EXPECT_EQ(scene.owner.received.size(), 2u);
    EXPECT_EQ(source.rendererCount(), 0u);
}

TEST(UniformSourceTest, TheStampJitterLaw)
{
    // In HSV this base has a hue of about 0.056 turns, saturation 0.75 and value 0.8. With the
    // amounts below, hue can pass below 0 and saturation above 1, while value stays within 0.6 to
    // 1.
    EngineSourceUniformJitter::SourceRenderer r({ 0.8f, 0.4f, 0.2f, 0.7f }, 4, 1);
    r.hueJitter = 0.1f;
    r.saturationJitter = 0.3f;
    r.valueJitter = 0.2f;
    r.seed = 9;
    QColor base = QColor::fromRgbF(0.8, 0.4, 0.2);
    std::set<std::array<float, 4>> seen;
    float lowest = 1, highest = -1;
    for (uint64_t key = 0; key < 400; ++key) {
        // The multiplier is odd, so the 400 keys give 400 different stamps even though the product
        // wraps, and the stamps are spread over the 64-bit range.
        const uint64_t stamp = key * 0x9E3779B97F4A7C15ull;
        const std::array<float, 4> c = r.stampColor(stamp);
        EXPECT_EQ(r.stampColor(stamp), c) << "a replayed stamp repeats its colour";
        EXPECT_EQ(c[3], 0.7f);
        seen.insert(c);
        QColor q = QColor::fromRgbF(c[0], c[1], c[2]);
        // Hue within 0.1 turns of the base's, around the circle; saturation and value within their amounts.
        double dh = std::fabs(q.hsvHueF() - base.hsvHueF());
        // Takes the shorter way round the circle: hues 0.98 and 0.05 are 0.93 apart directly but
        // only 0.07 across red.
        dh = std::min(dh, 1.0 - dh);
        EXPECT_LE(dh, 0.1 + 1e-3);
        EXPECT_LE(std::fabs(q.hsvSaturationF() - base.hsvSaturationF()), 0.3 + 1e-3);
        EXPECT_LE(std::fabs(q.valueF() - base.valueF()), 0.2 + 1e-3);
        for (float d : EngineSourceUniformJitter::stampDraws(9, stamp)) {
            lowest = std::min(lowest, d);
            highest = std::max(highest, d);
        }
    }
    // Leaves room for a few equal colours among the 400 stamps; the checks that follow ask that
    // the draws nearly reach both ends of -1 to 1 without passing them.
    EXPECT_GT(seen.size(), 390u);
    EXPECT_LT(lowest, -0.9f);
    EXPECT_GT(highest, 0.9f);
    EXPECT_GE(lowest, -1.0f);
    EXPECT_LE(highest, 1.0f);
    // Another seed, other colours for the same stamps.
    EngineSourceUniformJitter::SourceRenderer other(r.color, 4, 1);
    other.hueJitter = r.hueJitter;
    other.saturationJitter = r.saturationJitter;
    other.valueJitter = r.valueJitter;
    other.seed = 10;
    EXPECT_NE(other.stampColor(1), r.stampColor(1));

    // Value near the top clamps; hue near red wraps; grey varies in value only.
    EngineSourceUniformJitter::SourceRenderer bright({ 1.0f, 0.05f, 0.0f, 1.0f }, 4, 1);
    bright.hueJitter = 0.2f;
    bright.valueJitter = 0.5f;
    bool wrapped = false;
    for (uint64_t key = 0; key < 200; ++key) {
        const std::array<float, 4> c = bright.stampColor(key);
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(c[std::size_t(i)], 0.0f);
            EXPECT_LE(c[std::size_t(i)], 1.0f);
        }
        // The base hue is about 0.008, so a shift of at most 0.2 gives up to 0.21 unwrapped, or at
        // least 0.8 after passing below zero. A hue above 0.8 can therefore only come from
        // wrapping.
        wrapped = wrapped || QColor::fromRgbF(c[0], c[1], c[2]).hsvHueF() > 0.8;
    }
    EXPECT_TRUE(wrapped);
    EngineSourceUniformJitter::SourceRenderer grey({ 0.5f, 0.5f, 0.5f, 1.0f }, 3, 1);
    grey.valueJitter = 0.4f;
    // Set by hand because this renderer is built directly, not by a source that would work it out.
    // The value range 0.5 ± 0.4 stays inside 0 to 1, so clamping plays no part here.
    grey.isGrey = true;
    bool varied = false;
    for (uint64_t key = 0; key < 50; ++key) {
        const std::array<float, 4> c = grey.stampColor(key);
        EXPECT_EQ(c[0], c[1]);
        EXPECT_EQ(c[1], c[2]);
        EXPECT_LE(std::fabs(c[0] - 0.5f), 0.4f + 1e-6f);
        varied = varied || c[0] != 0.5f;
    }
    EXPECT_TRUE(varied);
}

// A source whose renderers never match (as bitmaps and references): one per request.
class UnmatchedSource : public EngineSourceBase
{
public:
    class Renderer : public EngineSourceRendererUniform
    {
    public:
        using EngineSourceRendererUniform::EngineSourceRendererUniform;
        // Refusing each request makes getRenderer() build a new renderer per call, which is what
        // lets the count grow within a frame.
        bool matches(const EngineSourceRequest&) const override { return false; }
    };
    using EngineSourceBase::EngineSourceBase;
    std::unique_ptr<EngineSourceRendererBase> createRenderer(const EngineSourceRequest& r) override
    {
        return std::make_unique<Renderer>(std::array<float, 4> {}, r.layout, 1);
    }
};

TEST(SourceRendererTest, RenderersThatCanNeverBeReusedAreFreedAtFrameEndUnlessHeld)
{
    SourceScene scene;
    DataSourceBase data;
    data.uid = 7;
    data.channelTypes = 1;
    UnmatchedSource unmatched(&scene.owner, &data);
    DataSourceUniform uniformData;
    uniformData.uid = 8;
    uniformData.channelTypes = 1;
    EngineSourceUniform uniform(&scene.owner, &uniformData);
    // The sources are not passed to the cache, yet ending its frame is what frees their renderers
    // that cannot be reused.
    EngineSourceRenderCache cache(nullptr, 0);

    for (int frame = 0; frame < 3; ++frame) {
        // Only the middle frame holds a renderer; the others hold null. The hold ends with the
        // loop pass, after endFrame(), so its renderer must be gone by the end of the next frame.
        EngineSourceRendererHold held(frame == 1 ? unmatched.getRenderer(request(4, 1)) : nullptr);
        for (int stamp = 0; stamp < 50; ++stamp) {
            unmatched.getRenderer(request(4, 1));
            uniform.getRenderer(request(4, 1));
        }
        // At least 50 and not exactly 50, as the held renderer comes on top in the middle frame.
        EXPECT_GE(unmatched.rendererCount(), 50u);
        EXPECT_EQ(uniform.rendererCount(), 1u);
        if (frame == 1) {
            cache.endFrame(); // the held renderer survives the frame's end
            EXPECT_EQ(unmatched.rendererCount(), 1u);
            continue;
        }
        cache.endFrame();
        EXPECT_EQ(unmatched.rendererCount(), 0u);
        EXPECT_EQ(uniform.rendererCount(), 1u) << "reusable renderers stay";
    }
}

// A listener standing in for a reference source: for each shared channel bit it adds one input.
class CountingListener : public EngineSourcesContainer::Listener
{
public:
    explicit CountingListener(uint32_t channels)
        : channels_(channels)
    {
    }
    uint32_t addInputs(EngineDagNodeBase& node, uint32_t channelMask, uint32_t firstFree) override
    {
        // The loop ends when the single bit is shifted out and the mask becomes 0, after 32
        // rounds. Naming an input by index is enough to create it, and the next free index goes
        // back to the list for the next listener.
        for (uint32_t bit = 1; bit; bit <<= 1)
            if (channels_ & channelMask & bit)
                node.input(firstFree++);
        return firstFree;
    }

private:
    uint32_t channels_;
};

class TestList : public EngineSourcesList
{
public:
    using EngineSourcesList::EngineSourcesList;
    void sourcesChanged(const MemberChange& change) override { changes.push_back(change); }
    std::vector<MemberChange> changes;
};

class NullNode : public EngineDagNodeBase
{
public:
    using EngineDagNodeBase::EngineDagNodeBase;
    uint32_t jobTraits() const override { return 0; }
    void createTileRenderer(EngineNodeRenderContext&) override { }
};

TEST(SourcesListTest, ChannelsPickTheFirstListingSourceAndListenersAddInputs)
{
    SourceScene scene;
    std::vector<std::unique_ptr<DataSourceUniform>> data;
    EngineChildList<EngineSourceBase> sources;
    for (uint32_t channels : { 0u, uint32_t(DataChannelType_BaseColor), uint32_t(DataChannelType_BaseColor | 0x80) }) {
        data.push_back(std::make_unique<DataSourceUniform>());
        // The size is read after the push, so the uids are 21, 22 and 23. Each struct is allocated
        // separately, which keeps the pointers held by the mirrors valid when the vector grows.
        data.back()->uid = 20 + data.size();
        data.back()->channelTypes = channels;
        sources.push_back(std::make_unique<EngineSourceUniform>(&scene.owner, data.back().get()));
    }
    TestList list(sources);
    struct Row
    {
        uint32_t channel;
        int source; // -1: none
    };
    // Channel 0 takes the first source whatever it lists; other channels take the first source
    // that lists them, so base colour goes to index 1 although index 2 has it as well.
    const Row rows[] = { { 0, 0 }, { DataChannelType_BaseColor, 1 }, { 0x80, 2 }, { DataChannelType_Normal, -1 } };
    for (const Row& row : rows) {
        EngineSourceBase* picked = list.sourceFor(row.channel);
        EXPECT_EQ(picked, row.source < 0 ? nullptr : sources[std::size_t(row.source)].get()) << row.channel;
        EngineSourceRendererBase* r = list.rendererFor(request(4, int32_t(row.channel)));
        EXPECT_EQ(r != nullptr, row.source >= 0) << row.channel;
    }
    // Moving the last to the front switches base colour to it.
    std::rotate(sources.begin(), sources.end() - 1, sources.end());
    EXPECT_EQ(list.sourceFor(DataChannelType_BaseColor)->uid(), 23u);
    EXPECT_EQ(list.sourceForChannel(0)->uid(), 23u);

    // No listener: the node keeps its inputs. With listeners: fixed inputs, then what each adds, then cut.
    NullNode node(nullptr, 1);
    for (uint32_t i = 0; i < 5; ++i)
        node.input(i);
    list.attachNode(node, 0x81);
    EXPECT_EQ(node.inputCount(), 5u);
    EXPECT_FALSE(list.hasListeners());
    CountingListener a(0x81), b(0x80);
    list.addListener(a);
    list.addListener(b);
    list.attachNode(node, 0x81);
    EXPECT_EQ(node.inputCount(), 6u); // 3 + 2 + 1
    // The narrower mask leaves one input from a and none from b: 3 + 1 = 4, and the two surplus
    // inputs of the previous attach are cut.
    list.attachNode(node, 0x1);
    EXPECT_EQ(node.inputCount(), 4u);
    {
        // The pointer is only tested for null, so the node's address serves as a context here. The
        // scope clears it again on leaving the block.
        EngineSourcesContainer::RenderScope scope(list, reinterpret_cast<EngineDagNodeContext*>(&node));
        EXPECT_NE(list.renderInputs(), nullptr);
    }
    EXPECT_EQ(list.renderInputs(), nullptr);
}

OglUtils::OglTextureDesc rgba8(uint32_t w, uint32_t h)
{
    OglUtils::OglTextureDesc d;
    d.width = w;
    d.height = h;
    d.internalFormat = GL_RGBA8;
    return d;
}

EngineBitmapDesc bitmap(const char* url)
{
    return { url, 64, 64, { 4, 1, 2, 2, 2, 3, 0 } };
}

TEST(SourceRenderCacheTest, IdleEntriesGoOldestReleaseFirstAndHeldOnesStay)
{
    // Room for exactly three pictures of 64 x 64 at 4 bytes a pixel: 3 * 16384 = 49152 bytes.
    EngineSourceRenderCache cache(nullptr, 3 * 64 * 64 * 4);
    EngineSourceRenderCache::Entry* a = cache.insert(0, rgba8(64, 64), bitmap("a"));
    EngineSourceRenderCache::Entry* b = cache.insert(0, rgba8(64, 64), bitmap("b"));
    EngineSourceRenderCache::Entry* c = cache.insert(0, rgba8(64, 64), bitmap("c"));
    EXPECT_EQ(cache.totalBytes(), 3u * 64 * 64 * 4);
    EXPECT_EQ(cache.lookup(bitmap("b")), b);
    EXPECT_EQ(cache.lookup(bitmap("d")), nullptr);
    EXPECT_EQ(cache.lookup(EngineReferenceSourceDesc {}), nullptr);
    {
        EngineSourceRenderCached rb(b, 0.5f);
        EXPECT_EQ(rb.color, (std::array<float, 4> { 1, 1, 1, 0.5f }));
        EXPECT_EQ(rb.surface(), &b->surface);
        EngineSourceRenderCached ra(a, 1.0f);
        EngineSourceRenderCached rc(c, 1.0f);
        EXPECT_EQ(cache.idleCount(), 0u);
    } // released c, a, b in turn (reverse construction)
    EXPECT_EQ(cache.idleCount(), 3u);
    // A fourth needs one removal: the one released first goes.
    cache.insert(0, rgba8(64, 64), bitmap("d"));
    EXPECT_EQ(cache.lookup(bitmap("c")), nullptr);
    EXPECT_NE(cache.lookup(bitmap("a")), nullptr);
    EXPECT_EQ(cache.size(), 3u);

    // Budget 0: everything idle goes at once, held entries never; the total may stay above the budget.
    EngineSourceRenderCache::Entry* held = cache.lookup(bitmap("d"));
    // Holding d keeps it out of the idle list, so lowering the budget to 0 cannot remove it.
    EngineSourceRenderCached keep(held, 1.0f);
    cache.setBudget(0);
    EXPECT_EQ(cache.size(), 2u) << "b goes; a left the idle list by its lookup, d is held";
    EXPECT_EQ(cache.lookup(bitmap("b")), nullptr);
    EngineSourceRenderCache::Entry* aa = cache.lookup(bitmap("a"));
    // The lookup left a neither held nor idle. A use followed by its release puts it on the idle
    // list, where beginFrame() can trim it.
    aa->addUse();
    aa->release();
    EXPECT_EQ(cache.size(), 2u) << "released, but no trim yet";
    cache.beginFrame();
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_EQ(cache.totalBytes(), 64u * 64 * 4);
    EXPECT_EQ(cache.lookup(bitmap("d")), held);
}

TEST(SourceRenderCacheTest, NotificationTellsAMissOnly)
{
    std::vector<bool> calls;
    auto notify = [&](bool b) { calls.push_back(b); };
    // An empty callback is accepted even on a miss. The next call shows that a null entry is
    // reported as false.
    EngineSourceRenderCache::notifyLookup({}, nullptr);
    EngineSourceRenderCache::notifyLookup(notify, nullptr);
    EXPECT_EQ(calls, (std::vector<bool> { false }));
    EngineSourceRenderCache cache(nullptr, 1 << 20);
    EngineSourceRenderCache::Entry* e = cache.insert(0, rgba8(8, 8), bitmap("a"));
    EngineSourceRenderCache::notifyLookup(notify, e); // no surface in RAM: nothing
    EXPECT_EQ(calls.size(), 1u);
}

} // namespace
} // namespace Qvx::PaintEngine
