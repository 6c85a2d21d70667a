// Procedural graph inputs bound on stand-in graph instances: which document tweak or image binding feeds
// which input type, the render-key value read from each, values handed only when they differ; the image
// bindings' configuration from an input's options and flags, their keys, conversion steps and the images
// they hand; the option tags and the texture descriptions of engine textures.
#include "paintdata/src/DataTweaks.h"
#include "paintengine/src/core/EngineDagNodeContext.h"
#include "paintengine/src/core/EngineDagOrdering.h"
#include "paintengine/src/core/EngineSurface.h"
#include "paintengine/src/core/EngineTileRendererQueue.h"
#include "paintengine/src/core/EngineTiledSurface.h"
#include "paintengine/src/mirrors/EngineMeshCache.h"
#include "paintengine/src/mirrors/EngineProceduralOutputOptions.h"
#include "paintengine/src/mirrors/EngineProceduralTextureFormat.h"
#include "paintengine/src/mirrors/EngineSourceRender.h"
#include "paintengine/src/mirrors/TweakBindingSlot.h"
#include "paintengine/src/mirrors/TweakImageDagNode.h"
#include "paintengine/src/mirrors/TweakImageMeshRender.h"
#include "paintengine/tests/support/EngineTestDoubles.h"
#include "paintengine/tests/support/MeshGridFixture.h"
#include "paintengine/tests/support/SurfaceFixture.h"
#include "tavrelair/src/InputDescImage.h"
#include "tavrelair/src/InputDescNumerical.h"
#include "tavrelair/src/InputDescString.h"
#include "tavrelair/src/InputInstanceImage.h"
#include "tavrelair/src/InputInstanceString.h"
#include "tavrelair/src/OutputInvalidation.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace Qvx::PaintEngine {
namespace {

using namespace EngineProceduralBindingTypes;
namespace Air = TavrelAir;

// A graph instance as far as its inputs see it: counts the dirty flags their changes raise.
class StandInGraph : public Air::OutputInvalidation
{
public:
    void flagOutputDirty(std::uint32_t) override { ++dirty; }
    int dirty = 0;
};

// One input description of each type the bindings meet, altering one output.
std::unique_ptr<Air::InputDescBase> inputOfType(int32_t type, uint32_t uid)
{
    std::unique_ptr<Air::InputDescBase> d;
    switch (type) {
    case Air::Float:
        d = std::make_unique<Air::InputDescNumerical<float>>();
        break;
    case Air::Float2:
        d = std::make_unique<Air::InputDescNumerical<Air::Math::Vector2<float>>>();
        break;
    case Air::Float3:
        d = std::make_unique<Air::InputDescNumerical<Air::Math::Vector3<float>>>();
        break;
    case Air::Float4:
        d = std::make_unique<Air::InputDescNumerical<Air::Math::Vector4<float>>>();
        break;
    case Air::Integer:
        d = std::make_unique<Air::InputDescNumerical<int>>();
        break;
    case Air::Integer2:
        d = std::make_unique<Air::InputDescNumerical<Air::Math::Vector2<int>>>();
        break;
    case Air::Integer3:
        d = std::make_unique<Air::InputDescNumerical<Air::Math::Vector3<int>>>();
        break;
    case Air::Integer4:
        d = std::make_unique<Air::InputDescNumerical<Air::Math::Vector4<int>>>();
        break;
    case Air::String:
        d = std::make_unique<Air::InputDescString>();
        break;
    default:
        d = std::make_unique<Air::InputDescImage>();
        break;
    }
    d->type = type;
    d->uid = uid;
    d->identifier = "in";
    d->alteredOutputUids.push_back(9);
    return d;
}

template <typename Tweak, typename V> std::shared_ptr<PaintData::DataTweakBase> tweakOf(V value)
{
    auto t = std::make_shared<Tweak>();
    t->identifier = "in";
    t->value = value;
    return t;
}

std::vector<uint8_t> bytes(std::initializer_list<uint32_t> words)
{
    std::vector<uint8_t> out(16, 0);
    size_t i = 0;
    for (uint32_t w : words) {
        std::memcpy(&out[i], &w, 4);
        i += 4;
    }
    return out;
}

// Every kind against the input types it must and must not feed; matched ones are applied twice and must
// flag the graph once (twice for a NaN, which always differs); the key bytes are the value's (floats as
// their IEEE words).
TEST(EngineProceduralBindingsTest, TweakKindsMatchApplyAndKeyTheirInputs)
{
    const float nan = std::nanf("");
    uint32_t nanWord;
    std::memcpy(&nanWord, &nan, 4);
    struct Row
    {
        const char* name;
        std::shared_ptr<PaintData::DataTweakBase> tweak;
        int32_t inputType;
        bool match;
        int dirtyAfterTwice;
        std::vector<uint8_t> key;
        std::function<bool(Air::InputInstanceBase&)> holds; // the value arrived
    };
    using PaintData::Float2;
    using PaintData::Int2;
    using PaintData::Int3;
    const std::vector<Row> rows = {
        { "float", tweakOf<PaintData::DataTweakFloat>(0.5f), Air::Float, true, 1, bytes({ 0x3F000000 }),
            [](Air::InputInstanceBase& i) {
                return static_cast<Air::InputInstanceNumerical<float>&>(i).value == 0.5f;
            } },
        { "float NaN differs every time", tweakOf<PaintData::DataTweakFloat>(nan), Air::Float, true, 2,
            bytes({ nanWord }),
            [](Air::InputInstanceBase& i) {
                return std::isnan(static_cast<Air::InputInstanceNumerical<float>&>(i).value);
            } },
        { "float2", tweakOf<PaintData::DataTweakFloat2>(Float2(-2.25f, 0.5f)), Air::Float2, true, 1,
            bytes({ 0xC0100000, 0x3F000000 }),
            [](Air::InputInstanceBase& i) {
                auto& v = static_cast<Air::InputInstanceNumerical<Air::Math::Vector2<float>>&>(i).value;
                return v.x == -2.25f && v.y == 0.5f;
            } },
        { "int2 into float2", tweakOf<PaintData::DataTweakInt2>(Int2(1, 2)), Air::Float2, false, 0, {}, nullptr },
        { "float2 into int2", tweakOf<PaintData::DataTweakFloat2>(Float2(1, 2)), Air::Integer2, false, 0, {}, nullptr },
        { "int3", tweakOf<PaintData::DataTweakInt3>(Int3(7, -1, 3)), Air::Integer3, true, 1,
            bytes({ 7, 0xFFFFFFFF, 3 }),
            [](Air::InputInstanceBase& i) {
                auto& v = static_cast<Air::InputInstanceNumerical<Air::Math::Vector3<int>>&>(i).value;
                return v.x == 7 && v.y == -1 && v.z == 3;
            } },
        { "bool as int", tweakOf<PaintData::DataTweakBool>(true), Air::Integer, true, 1, bytes({ 1 }),
            [](Air::InputInstanceBase& i) { return static_cast<Air::InputInstanceNumerical<int>&>(i).value == 1; } },
        { "int into float", tweakOf<PaintData::DataTweakInt>(3), Air::Float, false, 0, {}, nullptr },
        { "float4 into an image", tweakOf<PaintData::DataTweakFloat4>(PaintData::Float4(1, 2, 3, 4)), Air::Image, false,
            0, {}, nullptr },
        { "string", tweakOf<PaintData::DataTweakByteArray>(std::string("tiles")), Air::String, true, 1, {},
            [](Air::InputInstanceBase& i) { return static_cast<Air::InputInstanceString&>(i).value == "tiles"; } },
        { "string into float", tweakOf<PaintData::DataTweakByteArray>(std::string("x")), Air::Float, false, 0, {},
            nullptr },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StandInGraph graph;
        const auto desc = inputOfType(row.inputType, 42);
        Air::FrameworkPtr<Air::InputInstanceBase> instance(desc->instantiate(&graph));
        ASSERT_TRUE(instance);
        TweakBindingSlot slot = TweakBindingSlot::forTweak(row.tweak.get());
        EXPECT_EQ(identifierOf(slot), "in");
        EXPECT_EQ(matches(slot, *desc), row.match);
        EXPECT_EQ(slot.inputUid, row.match ? 42u : 0u);
        if (!row.match)
            continue;
        apply(slot, *instance);
        apply(slot, *instance);
        EXPECT_EQ(graph.dirty, row.dirtyAfterTwice);
        EXPECT_TRUE(row.holds(*instance));
        const TweakKeyValue key = keyValue(slot);
        EXPECT_EQ(key.inputUid, 42u);
        if (!row.key.empty()) {
            EXPECT_EQ(std::vector<uint8_t>(key.value.begin(), key.value.end()), row.key);
        }
    }
}

// A string's key part is the same for the same text and differs for another, though the texts share a prefix.
TEST(EngineProceduralBindingsTest, StringKeysTellTextsApart)
{
    const auto a = tweakOf<PaintData::DataTweakByteArray>(std::string("brick_wall_01"));
    const auto b = tweakOf<PaintData::DataTweakByteArray>(std::string("brick_wall_01"));
    const auto c = tweakOf<PaintData::DataTweakByteArray>(std::string("brick_wall_02"));
    const auto url = tweakOf<PaintData::DataTweakResourceUrl>(std::string("brick_wall_01"));
    const TweakBindingSlot sa = TweakBindingSlot::forTweak(a.get());
    EXPECT_EQ(keyValue(sa), keyValue(TweakBindingSlot::forTweak(b.get())));
    EXPECT_EQ(keyValue(sa), keyValue(TweakBindingSlot::forTweak(url.get())));
    EXPECT_NE(keyValue(sa), keyValue(TweakBindingSlot::forTweak(c.get())));
    EXPECT_NE(keyValue(sa).value, (std::array<uint8_t, 16> {}));
}

// Image bindings read the input's options and flags: colour space by channel kind and float flag unless
// the description or the options name one, the alpha convention, the layout by component count, padding.
TEST(EngineProceduralBindingsTest, ImageBindingsAreConfiguredFromTheirInput)
{
    struct Row
    {
        const char* name;
        bool mesh;
        int32_t channelType, colorSpace;
        const char* tag;
        bool isColor, isFloat;
        // layout, input colour space, output colour space, semantic, input alpha, output alpha
        std::array<int32_t, 6> params;
        int32_t padding, resolvedColorSpace;
    };
    const std::vector<Row> rows = {
        { "base colour", false, 0x1, 0, "", true, false, { 4, 1, 2, 2, 2, 2 }, 0, 0 },
        { "base colour float", false, 0x1, 0, "", true, true, { 4, 1, 1, 2, 2, 2 }, 0, 0 },
        { "height", false, 0x2, 0, "", false, false, { 3, 3, 4, 3, 2, 2 }, 0, 0 },
        { "displacement float", false, 0x20, 0, "", false, true, { 3, 3, 3, 3, 2, 2 }, 0, 0 },
        { "normal", false, 0x400000, 0, "", true, false, { 4, 5, 6, 4, 2, 2 }, 0, 0 },
        { "roughness", false, 0x8, 0, "", false, false, { 3, 3, 3, 1, 2, 2 }, 0, 0 },
        { "options", false, 0x1, 0, "ColorSpace = Linear; alpha=premultiplied ;padding=extend", true, false,
            { 4, 1, 1, 2, 2, 1 }, 1, 1 },
        { "description wins", false, 0x1, 4, "colorspace=linear", true, false, { 4, 1, 4, 2, 2, 2 }, 0, 4 },
        { "mesh map", true, 0, 0, "alpha=none", true, true, { 4, 3, 3, 1, 2, 3 }, 0, 0 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const TweakImageDescription d { "in", row.colorSpace, row.channelType, 7 };
        std::unique_ptr<TweakImageBase> binding;
        if (row.mesh)
            binding = std::make_unique<TweakImageMeshRender>(d, 1, 77);
        else
            binding = std::make_unique<TweakImageDagNode>(d, 0);
        EXPECT_EQ(binding->params.outputAlpha(), 3); // as built, before any input
        Air::InputDescImage input;
        input.type = Air::Image;
        input.uid = 5;
        input.userTag = row.tag;
        input.isColor = row.isColor;
        input.isFloat = row.isFloat;
        TweakBindingSlot slot = TweakBindingSlot::forImage(binding.get());
        ASSERT_TRUE(matches(slot, input));
        EXPECT_EQ(slot.inputUid, 5u);
        ConversionParams p = binding->params;
        EXPECT_EQ((std::array<int32_t, 6> { p.outputLayout(), p.inputColorSpace(), p.outputColorSpace(),
                      p.advectionMode(), p.inputAlpha(), p.outputAlpha() }),
            row.params);
        EXPECT_EQ(binding->padding, row.padding);
        EXPECT_EQ(binding->colorSpace, row.resolvedColorSpace);
        const auto floatInput = inputOfType(Air::Float, 6);
        EXPECT_FALSE(matches(slot, *floatInput));
    }
}

// Mesh-map keys are hash_combine(map, seed) of Boost's 64-bit hash, low word first (values from an
// independent model of Boost 1.74's combine); the node binding adds nothing.
TEST(EngineProceduralBindingsTest, MeshMapKeysDependOnMapAndSeedOnly)
{
    struct Row
    {
        uint32_t map;
        uint64_t seed;
        uint32_t low, high;
    };
    const std::vector<Row> rows = {
        { 0, 0, 0xe6546b64u, 0x0u },
        { 5, 0x123456789abcdef0ull, 0x8c23f4c5u, 0xa20cf5b0u },
        { 3, 42, 0x59d657f7u, 0x38e343dfu },
    };
    for (const Row& row : rows) {
        TweakImageMeshRender binding({ "mesh_position", 0, 0, 7 }, row.map, row.seed);
        TweakBindingSlot slot = TweakBindingSlot::forImage(&binding);
        slot.inputUid = 3;
        const TweakKeyValue key = keyValue(slot);
        EXPECT_EQ(std::vector<uint8_t>(key.value.begin(), key.value.end()), bytes({ row.low, row.high })) << row.map;
    }
    TweakImageDagNode node({ "below", 0, 1, 7 }, 0);
    EXPECT_EQ(keyValue(TweakBindingSlot::forImage(&node)).value, (std::array<uint8_t, 16> {}));
}

// The conversion steps of a supplied image: the component selection's flags, the padding flag of the
// engine's mode when the sizes agree (one tile), or a second flipped and padded conversion (several tiles);
// the alpha of a one-component image is opaque white without conversion.
TEST(EngineProceduralBindingsTest, ConversionPlansFollowSelectionPaddingAndTiles)
{
    struct Row
    {
        const char* name;
        int32_t select, padding;
        uint32_t components;
        int32_t log2, tiles, jobLog2, mode;
        TweakImageConversionPlan want;
    };
    const std::vector<Row> rows = {
        { "colour", 7, 0, 4, 10, 1, 10, 0, { false, 1, false, 0 } },
        { "red", 1, 0, 4, 10, 1, 10, 0, { false, 17, false, 0 } },
        { "green", 2, 0, 4, 10, 1, 10, 0, { false, 33, false, 0 } },
        { "blue", 4, 0, 4, 10, 1, 10, 0, { false, 65, false, 0 } },
        { "alpha", 8, 0, 4, 10, 1, 10, 0, { false, 129, false, 0 } },
        { "alpha of grey", 8, 1, 1, 10, 1, 10, 0, { true, 0, false, 0 } },
        { "padded nearest texel", 7, 1, 4, 10, 1, 10, 0, { false, 3, false, 0 } },
        { "padded extrapolated", 1, 1, 4, 10, 1, 10, 1, { false, 21, false, 0 } },
        { "padded, other size", 7, 1, 4, 9, 1, 10, 0, { false, 1, false, 0 } },
        { "padded, tiled", 2, 1, 4, 12, 16, 12, 1, { false, 32, true, 5 } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TweakImageDagNode b({ "in", 0, 1, row.select }, 0);
        b.padding = row.padding;
        const TweakImageConversionPlan p
            = b.conversionPlan(row.components, row.log2, row.log2, row.tiles, row.jobLog2, row.jobLog2, row.mode);
        EXPECT_EQ(p.uniformWhite, row.want.uniformWhite);
        EXPECT_EQ(p.firstFlags, row.want.firstFlags);
        EXPECT_EQ(p.second, row.want.second);
        EXPECT_EQ(p.secondFlags, row.want.secondFlags);
    }
}

TEST(EngineProceduralBindingsTest, OutputOptionTags)
{
    struct Row
    {
        const char* tag;
        EngineProceduralOutputOptions want;
    };
    const std::vector<Row> rows = {
        { "", { 0, 0, false } },
        { "colorspace=srgb", { 2, 0, false } },
        { "  COLORSPACE = NormalXYZLeft  ", { 6, 0, false } },
        { "colorspace=srgb;colorspace=bogus", { 2, 0, false } },
        { "colorspace=srgb;colorspace=snorm", { 4, 0, false } },
        { "alpha=straight;padding=extend", { 0, 2, true } },
        { "padding=extend;padding=none", { 0, 0, false } },
        { "padding", { 0, 0, false } },
        { "srgb;;alpha", { 0, 0, false } },
        { "alpha=none;other=1;colorspace=passthru", { 3, 3, false } },
        { "colorspace=normalxyzright=1", { 0, 0, false } },
    };
    for (const Row& row : rows)
        EXPECT_EQ(parseOutputOptions(row.tag), row.want) << row.tag;
}

TEST(EngineProceduralBindingsTest, TextureDescriptionsOfEngineFormats)
{
    const std::vector<std::pair<GLenum, uint8_t>> rows = {
        { GL_RGBA8, 0 },
        { GL_SRGB8_ALPHA8, 0 },
        { GL_RGBA16, 16 },
        { GL_RGBA16F, 16 },
        { GL_RGBA32F, 16 },
        { GL_R8, 12 },
        { GL_R16, 28 },
        { GL_RG8, 28 },
        { GL_R32F, 28 },
        { GL_RG16F, 28 },
        { GL_RG32F, 28 },
        { GL_R8I, 0 },
        { GL_RGB8, 0 },
    };
    for (const auto& [format, code] : rows) {
        const TavrelTextureInput in = surfaceFormatForTexture({ 17, 512, 256, format });
        EXPECT_EQ(in.pixelFormat, code) << std::hex << format;
        EXPECT_EQ(in.texture.pixelFormat, code);
        EXPECT_EQ(in.texture.width, 512);
        EXPECT_EQ(in.texture.height, 256);
        EXPECT_EQ(in.level0Width, 512u);
        EXPECT_EQ(in.texture.reserved[0], 17u);
        EXPECT_EQ(in.texture.buffer, nullptr);
    }
}

// A render's texture is recorded in its red equivalent when it comes in a luminance format.
TEST(EngineProceduralBindingsTest, AdoptedTexturesRecordLuminanceAsRed)
{
    const std::vector<std::pair<GLenum, GLenum>> rows = {
        { 0x8040, GL_R8 },
        { 0x8042, GL_R16 },
        { 0x8818, GL_R32F },
        { 0x881E, GL_R16F },
        { GL_RGBA8, GL_RGBA8 },
        { GL_R8, GL_R8 },
        { GL_RGBA16F, GL_RGBA16F },
        { 0x8041, 0x8041 },
    };
    for (const auto& [given, recorded] : rows)
        EXPECT_EQ(adoptedInternalFormat(given), recorded) << std::hex << given;
}

class EngineImageBindingGlTest : public Test::SurfaceTest
{
};

// The image handed to an image input: the same surface is the same image (one change for the graph), the
// surface is pinned while handed; no image resets the input; a new component selection drops the image, the
// same one keeps it; alpha of a uniform fill is spread into its one component.
TEST_F(EngineImageBindingGlTest, ImagesAreHandedOncePinnedAndReleased)
{
    StandInGraph graph;
    Air::InputDescImage desc;
    desc.type = Air::Image;
    desc.uid = 8;
    desc.alteredOutputUids.push_back(1);
    Air::FrameworkPtr<Air::InputInstanceBase> instance(desc.instantiate(&graph));
    auto& input = static_cast<Air::InputInstanceImage&>(*instance);

    TweakImageDagNode binding({ "below", 0, 0x1, 7 }, 0);
    TweakBindingSlot slot = TweakBindingSlot::forImage(&binding);
    ASSERT_TRUE(matches(slot, desc));
    binding.fillUniform(*context, *pool, { 0.25f, 0.5f, 0.75f, 1.0f });
    ASSERT_TRUE(binding.image);
    EXPECT_EQ(binding.image->texture().desc().internalFormat, GLenum(GL_RGBA32F));
    EXPECT_EQ(readRgba(binding.image->texture().texture())[2], 0.75f);

    apply(slot, input);
    apply(slot, input);
    EXPECT_EQ(graph.dirty, 1);
    ASSERT_TRUE(input.image);
    EXPECT_EQ(input.image->textureInput()->texture.reserved[0], binding.image->texture().name());
    EXPECT_EQ(input.image->textureInput()->level0Width, 16u);
    EXPECT_TRUE(binding.pinned && binding.pinned->isPinned());

    EngineSurfaceRef held = binding.image;
    binding.setChannelSelect(7);
    EXPECT_TRUE(binding.image);
    binding.setChannelSelect(8);
    EXPECT_FALSE(binding.image);
    EXPECT_FALSE(binding.pinned);
    EXPECT_FALSE(held->isPinned());

    // Alpha only: one float component holding the alpha.
    binding.fillUniform(*context, *pool, { 0.25f, 0.5f, 0.75f, 0.125f });
    EXPECT_EQ(binding.image->texture().desc().internalFormat, GLenum(GL_R32F));
    EXPECT_EQ(readRgba(binding.image->texture().texture())[0], 0.125f);
    apply(slot, input);
    EXPECT_EQ(graph.dirty, 2);

    binding.releaseImage();
    apply(slot, input);
    EXPECT_FALSE(input.image);
    EXPECT_EQ(graph.dirty, 3);
}

} // namespace
} // namespace Qvx::PaintEngine

namespace Qvx::PaintEngine {
namespace {

using namespace EngineProceduralBindingTypes;
namespace Air = TavrelAir;

// A source render standing for a surface.
class SurfaceRender : public EngineSourceRender
{
public:
    explicit SurfaceRender(const EngineTiledSurface* s)
        : surface_(s)
    {
    }
    const EngineTiledSurface* surface() const override { return surface_; }

private:
    const EngineTiledSurface* surface_;
};

class EngineImageBindingUpdateTest : public Test::SurfaceTest
{
protected:
    // A 16 x 16 RGBA8 whole-image surface: red = x * 16, green = y * 16, blue 7, alpha 255.
    std::unique_ptr<EngineTiledSurface> gradient()
    {
        std::vector<uint8_t> px(16 * 16 * 4);
        for (uint32_t y = 0; y < 16; ++y)
            for (uint32_t x = 0; x < 16; ++x) {
                uint8_t* p = &px[(y * 16 + x) * 4];
                p[0] = uint8_t(x * 16);
                p[1] = uint8_t(y * 16);
                p[2] = 7;
                p[3] = 255;
            }
        OglUtils::OglTextureDesc d;
        d.width = 16;
        d.height = 16;
        d.internalFormat = GL_RGBA8;
        auto s = std::make_unique<EngineTiledSurface>(pool.get(), 0, d);
        s->tileAt(0, 0) = surfaceWith(16, 16, GL_RGBA8, px.data());
        return s;
    }
    TweakImageJob job(EngineTileRendererQueue& queue)
    {
        TweakImageJob j;
        j.conversion.renderContext = context.get();
        j.conversion.pool = pool.get();
        j.queue = &queue;
        j.log2Width = 4;
        j.log2Height = 4;
        return j;
    }
};

// A supplied image converted for a grey input taking one component: flipped vertically, the selected
// component extracted, raw values passed (a roughness channel); handed to the graph after the queue ran.
TEST_F(EngineImageBindingUpdateTest, SuppliedImagesAreConvertedFlippedAndExtracted)
{
    struct Row
    {
        const char* name;
        int32_t select;
        std::function<float(uint32_t x, uint32_t y)> want; // the first component at (x, y)
    };
    const std::vector<Row> rows = {
        { "red", 1, [](uint32_t x, uint32_t) { return float(x * 16) / 255.f; } },
        { "green", 2, [](uint32_t, uint32_t y) { return float((15 - y) * 16) / 255.f; } },
        { "blue", 4, [](uint32_t, uint32_t) { return 7.f / 255.f; } },
    };
    const auto supplied = gradient();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StandInGraph graph;
        Air::InputDescImage desc;
        desc.type = Air::Image;
        desc.isColor = false;
        desc.alteredOutputUids.push_back(1);
        Air::FrameworkPtr<Air::InputInstanceBase> instance(desc.instantiate(&graph));
        TweakImageDagNode binding({ "in", 0, 0x8, row.select }, 0);
        TweakBindingSlot slot = TweakBindingSlot::forImage(&binding);
        ASSERT_TRUE(matches(slot, desc));
        EngineTileRendererQueue queue("test");
        binding.updateFromRender(job(queue), SurfaceRender(supplied.get()));
        EXPECT_FALSE(binding.image) << "not converted before the queue runs";
        queue.flush();
        apply(slot, *instance);
        ASSERT_TRUE(binding.image);
        EXPECT_EQ(graph.dirty, 1);
        const std::vector<float> got = readRgba(binding.image->texture().texture());
        ASSERT_EQ(got.size(), size_t(16 * 16 * 4));
        size_t wrong = 0;
        for (uint32_t y = 0; y < 16; ++y)
            for (uint32_t x = 0; x < 16; ++x)
                if (std::fabs(got[(y * 16 + x) * 4] - row.want(x, y)) > 0.5f / 255.f && wrong++ == 0)
                    ADD_FAILURE() << "at " << x << "," << y << ": " << got[(y * 16 + x) * 4] << " want "
                                  << row.want(x, y);
        EXPECT_EQ(wrong, 0u);
    }
}

// A mesh map of the cache at the job's size: the grid's positions drawn in UV space (x = u, y = v at texel
// centres), red and green taken, flipped; a second update at the same size reuses the cache's map.
TEST_F(EngineImageBindingUpdateTest, MeshMapsAreDrawnOnceAndConverted)
{
    EngineMeshCache cache(1, PaintEngine::Test::gridBuffers(4));
    for (int32_t select : { 1, 2 }) {
        SCOPED_TRACE(select);
        Air::InputDescImage desc;
        desc.type = Air::Image;
        desc.isColor = false;
        TweakImageMeshRender binding({ "mesh_position", 0, 0, select }, EngineMeshCache::PositionMap, 9);
        TweakBindingSlot slot = TweakBindingSlot::forImage(&binding);
        ASSERT_TRUE(matches(slot, desc));
        EngineTileRendererQueue queue("test");
        binding.updateFromMesh(job(queue), cache);
        EngineSurface* map = cache.meshMapSlot(EngineMeshCache::PositionMap).surface.get();
        ASSERT_NE(map, nullptr);
        queue.flush();
        binding.updateFromMesh(job(queue), cache);
        EXPECT_EQ(cache.meshMapSlot(EngineMeshCache::PositionMap).surface.get(), map) << "the same size: reused";
        queue.flush();
        StandInGraph graph;
        Air::FrameworkPtr<Air::InputInstanceBase> instance(desc.instantiate(&graph));
        apply(slot, *instance);
        ASSERT_TRUE(binding.image);
        const std::vector<float> got = readRgba(binding.image->texture().texture());
        ASSERT_EQ(got.size(), size_t(16 * 16 * 4));
        size_t wrong = 0;
        for (uint32_t y = 0; y < 16; ++y)
            for (uint32_t x = 0; x < 16; ++x) {
                const float want = select == 1 ? (float(x) + 0.5f) / 16.f : (float(15 - y) + 0.5f) / 16.f;
                if (std::fabs(got[(y * 16 + x) * 4] - want) > 2e-3f && wrong++ == 0)
                    ADD_FAILURE() << "at " << x << "," << y << ": " << got[(y * 16 + x) * 4] << " want " << want;
            }
        EXPECT_EQ(wrong, 0u);
    }
}

// The filter node's input 1 as the image: read through the node's reservation, converted, consumed; an
// input without a producer leaves the image as it was.
TEST_F(EngineImageBindingUpdateTest, NodeInputsAreReadAndConverted)
{
    Testing::TestGraph g;
    std::unique_ptr<Testing::TestNode> below = g.node(0x18);
    std::unique_ptr<Testing::TestNode> filter = g.node(0x18);
    filter->input(1).connect(below.get());
    g.settle();
    EngineDagFrameJobs jobs(1, { 4, 4, nullptr, 0 });
    std::vector<EngineDagNodeContext*> order;
    orderJobsUpstream({ filter.get() }, jobs, order);
    ASSERT_NE(below->job(), nullptr);
    below->job()->readerCount = 1;
    below->job()->resetTileReads();
    EngineTiledSurface out(pool.get(), kTileGridMode, gradient()->desc());
    out.tileAt(0, 0) = gradient()->tileAt(0, 0);
    below->setCache(out);
    below->setContentMask(4);

    Air::InputDescImage desc;
    desc.type = Air::Image;
    desc.isColor = false;
    TweakImageDagNode binding({ "below", 0, 0x8, 2 }, 1);
    TweakBindingSlot slot = TweakBindingSlot::forImage(&binding);
    ASSERT_TRUE(matches(slot, desc));
    EngineTileRendererQueue queue("test");
    binding.updateFromNode(job(queue), *filter);
    queue.flush();
    StandInGraph graph;
    Air::FrameworkPtr<Air::InputInstanceBase> instance(desc.instantiate(&graph));
    apply(slot, *instance);
    ASSERT_TRUE(binding.image);
    const std::vector<float> got = readRgba(binding.image->texture().texture());
    EXPECT_NEAR(got[(0 * 16 + 3) * 4], 15.f * 16.f / 255.f, 0.5f / 255.f) << "green of the last row, flipped";
    EXPECT_NEAR(got[(15 * 16 + 3) * 4], 0.f, 0.5f / 255.f);

    const EngineSurfaceRef kept = binding.image;
    TweakImageDagNode unlinked({ "other", 0, 0x8, 2 }, 3);
    unlinked.image = kept;
    unlinked.updateFromNode(job(queue), *filter);
    EXPECT_TRUE(queue.isEmpty());
    EXPECT_EQ(unlinked.image.get(), kept.get());
}

// The alpha of a one-component image is opaque white, without a conversion; a render of a plain colour
// keeps the image the binding had.
TEST_F(EngineImageBindingUpdateTest, GreyAlphaIsWhiteAndColourRendersKeepTheImage)
{
    OglUtils::OglTextureDesc d;
    d.width = 16;
    d.height = 16;
    d.internalFormat = GL_R8;
    std::vector<uint8_t> grey(256, 40);
    EngineTiledSurface supplied(pool.get(), 0, d);
    supplied.tileAt(0, 0) = surfaceWith(16, 16, GL_R8, grey.data());
    TweakImageDagNode binding({ "in", 0, 0x1, 8 }, 0);
    EngineTileRendererQueue queue("test");
    binding.updateFromRender(job(queue), SurfaceRender(&supplied));
    EXPECT_TRUE(queue.isEmpty());
    ASSERT_TRUE(binding.image);
    const std::vector<float> got = readRgba(binding.image->texture().texture());
    EXPECT_EQ(got[0], 1.0f);
    EXPECT_EQ(got[255 * 4], 1.0f);

    const EngineSurfaceRef before = binding.image;
    binding.updateFromRender(job(queue), EngineSourceRender({ 1, 0, 0, 1 }));
    EXPECT_TRUE(queue.isEmpty());
    EXPECT_EQ(binding.image.get(), before.get());
}

} // namespace
} // namespace Qvx::PaintEngine
