/*
 * Tests the small helpers between paint data and the material engine: visiting and hashing tweaks,
 * applying them to a graph's inputs, recognising mesh map inputs, tagging inputs, and wrapping
 * images as engine textures. Tweak lists are built with add(), then passed through visitTweaks to
 * a recording or an applying visitor. The apply tests share a fixture that parses an inline
 * description and reads the outputs' dirty flags, which are cleared by reading. Most other tests
 * are tables of inputs with expected numbers written out by hand.
 */
#include "resources/src/EngineInputTexture.h"
#include "resources/src/ITweakVisitor.h"
#include "resources/src/InputTag.h"
#include "resources/src/MeshDataInputKind.h"
#include "resources/src/TweakApplyerVisitor.h"
#include "resources/src/TweakDispatch.h"
#include "tavrelair/src/GraphInstance.h"
#include "tavrelair/src/InputDescImage.h"
#include "tavrelair/src/InputInstanceNumerical.h"
#include "tavrelair/src/InputInstanceString.h"
#include "tavrelair/src/OutputInstance.h"
#include "tavrelair/src/PackageDesc.h"

#include <QStringList>
#include <boost/container_hash/hash.hpp>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace Qvx::ResourcesTest {
namespace {

using namespace PaintData;
namespace Math = TavrelAir::Math;

// Tweak has to be named by the caller, while Value is deduced and converted on assignment. The
// list takes ownership of the new tweak.
template <class Tweak, class Value> void add(TweakList& list, const char* identifier, const Value& value)
{
    auto tweak = std::make_unique<Tweak>();
    tweak->identifier = identifier;
    tweak->value = value;
    list.pushBack(std::move(tweak));
}

// Writes down what it is shown, in order.
struct RecordingVisitor : ITweakVisitor
{
    // Holds one "kind identifier" string per visit, so a single comparison checks the order, the
    // overload chosen and the skipped tweaks.
    QStringList seen;
    void note(const char* kind, const DataTweakBase& tweak)
    {
        seen << QStringLiteral("%1 %2").arg(QLatin1String(kind), QString::fromStdString(tweak.identifier));
    }
    void visit(const DataTweakByteArray& t) override { note("bytes", t); }
    void visit(const DataTweakBool& t) override { note("bool", t); }
    void visit(const DataTweakFloat4& t) override { note("float4", t); }
    void visit(const DataTweakFloat3& t) override { note("float3", t); }
    void visit(const DataTweakFloat2& t) override { note("float2", t); }
    void visit(const DataTweakFloat& t) override { note("float", t); }
    void visit(const DataTweakInt4& t) override { note("int4", t); }
    void visit(const DataTweakInt3& t) override { note("int3", t); }
    void visit(const DataTweakInt2& t) override { note("int2", t); }
    void visit(const DataTweakInt& t) override { note("int", t); }
};

TEST(TweakDispatch, EveryTypedTweakIsVisitedInOrderAndResourceUrlsAreSkipped)
{
    TweakList list;
    add<DataTweakFloat>(list, "a", 1.f);
    add<DataTweakResourceUrl>(list, "url", std::string("resource://shelf/x"));
    add<DataTweakFloat>(list, "b", 2.f);
    add<DataTweakByteArray>(list, "text", std::string("abc"));
    add<DataTweakBool>(list, "flag", true);
    add<DataTweakFloat2>(list, "f2", Float2(1, 2));
    add<DataTweakFloat3>(list, "f3", Float3(1, 2, 3));
    add<DataTweakFloat4>(list, "f4", Float4(1, 2, 3, 4));
    add<DataTweakInt>(list, "i", 1);
    add<DataTweakInt2>(list, "i2", Int2(1, 2));
    add<DataTweakInt3>(list, "i3", Int3(1, 2, 3));
    add<DataTweakInt4>(list, "i4", Int4(1, 2, 3, 4));
    // A plain base object matches none of the typed overloads and must be passed over without a
    // visit.
    list.pushBack(std::make_unique<DataTweakBase>()); // no value
    RecordingVisitor visitor;
    visitTweaks(list, visitor);
    EXPECT_EQ(visitor.seen,
        QStringList({ "float a", "float b", "bytes text", "bool flag", "float2 f2", "float3 f3", "float4 f4", "int i",
            "int2 i2", "int3 i3", "int4 i4" }));
}

// Boost's own hash_combine over keys written out here.
uint64_t boostCombined(uint64_t seed, std::initializer_list<uint64_t> keys)
{
    // Needs a 64-bit size_t, or the upper half of the seed would be lost.
    std::size_t h = seed;
    for (uint64_t k : keys)
        boost::hash_combine(h, k);
    return h;
}

TEST(TweakHash, CombinesEveryComponentAsBoostDoes)
{
    const uint64_t seed = 0x1234;
    struct Case
    {
        const char* name;
        std::function<void(TweakList&)> fill;
        std::vector<uint64_t> keys;
    };
    std::size_t bytesKey = 0;
    boost::hash_combine(bytesKey, uint64_t(0x41));
    // As a signed char 0x80 is -128, which widens to 64 bits with all upper bits set. A byte array
    // is first hashed on its own from 0, and that result is then combined as one key.
    boost::hash_combine(bytesKey, uint64_t(0xFFFFFFFFFFFFFF80ull)); // the byte 0x80, sign-extended
    // Integers are widened with their sign, so -2 becomes 0xFFFFFFFFFFFFFFFE. Floats go in as
    // their 32-bit pattern, 1.5 as 0x3FC00000, except that -0 counts as 0 rather than 0x80000000.
    // Vectors add one key per component, in order.
    const Case cases[] = {
        { "int -1", [](TweakList& l) { add<DataTweakInt>(l, "i", -1); }, { 0xFFFFFFFFFFFFFFFFull } },
        { "int2", [](TweakList& l) { add<DataTweakInt2>(l, "i", Int2(7, -2)); }, { 7, 0xFFFFFFFFFFFFFFFEull } },
        { "float 1.5", [](TweakList& l) { add<DataTweakFloat>(l, "f", 1.5f); }, { 0x3FC00000 } },
        { "float -0", [](TweakList& l) { add<DataTweakFloat>(l, "f", -0.f); }, { 0 } },
        { "float4", [](TweakList& l) { add<DataTweakFloat4>(l, "f", Float4(-1.f, 0.f, 2.f, -0.f)); },
            { 0xBF800000, 0, 0x40000000, 0 } },
        { "bool", [](TweakList& l) { add<DataTweakBool>(l, "b", true), add<DataTweakBool>(l, "c", false); }, { 1, 0 } },
        { "bytes", [](TweakList& l) { add<DataTweakByteArray>(l, "s", std::string("A\x80")); }, { bytesKey } },
        { "resource url skipped",
            [](TweakList& l) {
                // The URL adds no key at all, not even a zero, so only the integer 3 reaches the
                // hash.
                add<DataTweakResourceUrl>(l, "u", std::string("x"));
                add<DataTweakInt>(l, "i", 3);
            },
            { 3 } },
    };
    for (const Case& c : cases) {
        TweakList list;
        c.fill(list);
        // Starting from the seed, keys are folded in one by one, so { 7, -2 } and { -2, 7 } give
        // different results.
        uint64_t expected = seed;
        for (uint64_t k : c.keys)
            expected = boostCombined(expected, { k });
        EXPECT_EQ(tweakHash(list, seed), expected) << c.name;
    }
    // The first two lists also differ in identifier, f against g, so their equal hashes show that
    // names are not part of the hash.
    TweakList plus, minus, other;
    add<DataTweakFloat>(plus, "f", 0.f);
    add<DataTweakFloat>(minus, "g", -0.f);
    add<DataTweakFloat>(other, "f", 1e-30f);
    EXPECT_EQ(tweakHash(plus, seed), tweakHash(minus, seed));
    // A tiny value such as 1e-30 is not rounded to zero.
    EXPECT_NE(tweakHash(plus, seed), tweakHash(other, seed));
    EXPECT_EQ(tweakHash(TweakList(), seed), seed);
}

// Output a has uid 1 and b has uid 2; alteroutputs says which of them an input dirties. The
// identifier count appears twice, as uid 12 for a and uid 13 for b, to show which one a tweak
// reaches. Its slider ends at 100, which a case below exceeds on purpose.
const char* kInputsXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<tvsdescription asmuid="1"><graphs><graph pkgurl="pkg://g" label="G">
  <outputs>
    <output uid="1" identifier="a" type="5"/>
    <output uid="2" identifier="b" type="5"/>
  </outputs>
  <inputs>
    <input type="0" identifier="rough" uid="10" alteroutputs="1" default="0.5"/>
    <input type="3" identifier="tint" uid="11" alteroutputs="2" default="1,1,1,1"/>
    <input type="4" identifier="count" uid="12" alteroutputs="1" default="5">
      <inputgui label="Count" widget="slider"><guislider min="0" max="100"/></inputgui>
    </input>
    <input type="4" identifier="count" uid="13" alteroutputs="2" default="7"/>
    <input type="8" identifier="size" uid="14" alteroutputs="1" default="1,2"/>
    <input type="6" identifier="label" uid="15" alteroutputs="2" default="x"/>
  </inputs>
</graph></graphs></tvsdescription>)";

// Owns a parsed package and one instance of its graph. The instance is created from a pointer into
// the package, so package is declared first and destroyed last.
struct ApplyFixture : ::testing::Test
{
    ApplyFixture()
        : package(nullptr, 0, kInputsXml, TavrelAir::FormatOptions {})
    {
        EXPECT_EQ(package.graphs.size(), 1u);
        instance = TavrelAir::GraphInstance::create(&package.graphs[0]);
        // Clears flags left from creation, so that a later dirty output can only come from a
        // tweak.
        clean();
    }
    void clean()
    {
        // takeDirty both reports and resets the flag; the result is dropped because only the reset
        // matters here.
        for (TavrelAir::OutputInstance* output : instance->outputs)
            output->takeDirty();
    }
    // "ab" for both outputs dirty, "-" for none; taking clears.
    std::string dirty()
    {
        std::string out;
        for (std::size_t i = 0; i < instance->outputs.size(); ++i) {
            // Letters follow the output's position, index 0 giving 'a', which matches the
            // identifiers in the description. A second call right after the first returns "-".
            if (instance->outputs[i]->takeDirty())
                out += char('a' + i);
        }
        return out.empty() ? "-" : out;
    }
    template <class T> T& value(std::uint32_t uid)
    {
        // The cast is unchecked: T must be the input's real value type, such as int for uid 12 or
        // Vector4<float> for uid 11, and the uid must exist.
        return static_cast<TavrelAir::InputInstanceNumerical<T>*>(instance->findInput(uid))->value;
    }
    void apply(const TweakList& list)
    {
        // The visitor points at the current instance's inputs, so it is made anew for each call
        // and not kept when the instance is replaced.
        TweakApplyerVisitor visitor(&instance->inputs);
        visitTweaks(list, visitor);
    }

    TavrelAir::PackageDesc package;
    TavrelAir::GraphInstance::SPtr instance;
};

TEST_F(ApplyFixture, ValuesReachTheirInputOnlyWhenTheyChange)
{
    struct Case
    {
        const char* name;
        std::function<void(TweakList&)> fill;
        const char* dirty;
        std::function<bool(ApplyFixture&)> holds;
    };
    // NaN compares unequal to the stored 0.5, so it counts as a change; its case checks with isnan
    // because == would be false even on success.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The dirty column names the outputs the change reaches. For a duplicated identifier only the
    // first input changes: true turns uid 12 from 5 into 1, while uid 13 keeps 7. A tweak of
    // another type or an unknown name is ignored, and 300 is stored without being clamped to the
    // slider's 100.
    const Case cases[] = {
        { "equal float", [](TweakList& l) { add<DataTweakFloat>(l, "rough", 0.5f); }, "-",
            [](ApplyFixture& f) { return f.value<float>(10) == 0.5f; } },
        { "new float", [](TweakList& l) { add<DataTweakFloat>(l, "rough", 0.25f); }, "a",
            [](ApplyFixture& f) { return f.value<float>(10) == 0.25f; } },
        { "float4 differing in w only", [](TweakList& l) { add<DataTweakFloat4>(l, "tint", Float4(1, 1, 1, 0.5f)); },
            "b", [](ApplyFixture& f) { return f.value<Math::Vector4<float>>(11).w == 0.5f; } },
        { "bool true on an integer holding 5", [](TweakList& l) { add<DataTweakBool>(l, "count", true); }, "a",
            [](ApplyFixture& f) { return f.value<int>(12) == 1 && f.value<int>(13) == 7; } },
        { "int above the slider's maximum", [](TweakList& l) { add<DataTweakInt>(l, "count", 300); }, "a",
            [](ApplyFixture& f) { return f.value<int>(12) == 300; } },
        { "float on an integer input", [](TweakList& l) { add<DataTweakFloat>(l, "count", 3.f); }, "-",
            [](ApplyFixture& f) { return f.value<int>(12) == 5; } },
        { "no such input", [](TweakList& l) { add<DataTweakFloat>(l, "roughness", 3.f); }, "-",
            [](ApplyFixture& f) { return f.value<float>(10) == 0.5f; } },
        { "int2", [](TweakList& l) { add<DataTweakInt2>(l, "size", Int2(1, 3)); }, "a",
            [](ApplyFixture& f) { return f.value<Math::Vector2<int>>(14).y == 3; } },
        { "NaN", [nan](TweakList& l) { add<DataTweakFloat>(l, "rough", nan); }, "a",
            [](ApplyFixture& f) { return std::isnan(f.value<float>(10)); } },
        { "text", [](TweakList& l) { add<DataTweakByteArray>(l, "label", std::string("wood")); }, "b",
            [](ApplyFixture& f) {
                // uid 15 is the only text input, so it needs a cast of its own instead of
                // value<T>().
                return static_cast<TavrelAir::InputInstanceString*>(f.instance->findInput(15))->value == "wood";
            } },
    };
    for (const Case& c : cases) {
        // A fresh instance brings back the defaults, so the 0.25 written by one case cannot affect
        // a later one that expects 0.5.
        instance = TavrelAir::GraphInstance::create(&package.graphs[0]);
        clean();
        TweakList list;
        c.fill(list);
        apply(list);
        EXPECT_EQ(dirty(), c.dirty) << c.name;
        EXPECT_TRUE(c.holds(*this)) << c.name;
    }
    // A NaN never equals what is stored: it is written again each time.
    TweakList list;
    add<DataTweakFloat>(list, "rough", nan);
    apply(list);
    EXPECT_EQ(dirty(), "a");
}

TEST(MeshDataInputKind, ChannelNamesAndIdentifiersNameTheMeshMaps)
{
    struct Case
    {
        std::vector<std::int32_t> usages;
        std::vector<const char*> names;
        const char* identifier;
        bool found;
        int index;
    };
    // Index 0 means both meshPosition and "nothing found", so the flag has to be read first. A
    // channel name counts with usage 30 or with no usage listed, but not with usage 1. Where the
    // name does not match exactly, as with meshnormalws, the identifier decides: mesh_uv_mask
    // gives 5. The bare prefix mesh_ is not enough.
    const Case cases[] = {
        { { 30 }, { "meshNormalWS" }, "anything", true, 1 },
        { {}, { "meshPosition" }, "anything", true, 0 },
        { { 1 }, { "meshNormalWS" }, "anything", false, 0 }, // a channel of known use
        { { 30 }, { "meshnormalws" }, "mesh_uv_mask", true, 5 }, // the name fails, the identifier answers
        { {}, {}, "mesh_uv_mask", true, 5 },
        { {}, {}, "mesh_texel_size", true, 4 },
        { {}, {}, "mesh_normal", false, 0 },
        { {}, {}, "mesh_", false, 0 },
        { {}, { "mesh" }, "mesh_Position", false, 0 },
    };
    for (const Case& c : cases) {
        // Built anew for each case, because the channel lists are only appended to.
        TavrelAir::InputDescImage description;
        description.identifier = c.identifier;
        for (std::int32_t usage : c.usages)
            description.channelUsages.push_back(usage);
        for (const char* name : c.names)
            description.channelNames.push_back(name);
        const auto [found, index] = meshDataInputKind(description);
        EXPECT_EQ(found, c.found) << c.identifier;
        EXPECT_EQ(index, c.index) << c.identifier;
    }
}

TEST(InputTag, OnlyTheWholeIdentifierInItsOwnCaseHasATag)
{
    EXPECT_EQ(inputTag("$randomseed"), std::optional<QString>(QStringLiteral("randomseed")));
    EXPECT_EQ(inputTag("stampIndex"), std::optional<QString>(QStringLiteral("dynamicstroke")));
    EXPECT_EQ(inputTag("$time"), std::optional<QString>(QStringLiteral("dynamicstroke")));
    // Each text is a near miss: other case, the $ missing, a trailing space, one letter short, and
    // nothing at all.
    for (const char* other : { "$RandomSeed", "randomseed", "$time ", "$tim", "" })
        EXPECT_FALSE(inputTag(other)) << other;
}

TEST(EngineInputTexture, SurfaceFormatsMapToEngineFormatsAndBack)
{
    struct Case
    {
        Image::PixelFormat format;
        int code;
        int order;
    };
    // Order 228 read as two-bit fields from the low end is 0, 1, 2, 3, and 198 is 2, 1, 0, 3,
    // which swaps the first and third channel for BGRA8. The last two formats have no engine
    // counterpart here and yield zeros.
    const Case cases[] = {
        { Image::LUM8, 12, 0 },
        { Image::RGBA8, 0, 228 },
        { Image::BGRA8, 0, 198 },
        { Image::LUM16, 28, 0 },
        { Image::RGBA16, 16, 228 },
        { Image::LUM32F, 76, 0 },
        { Image::RGBA32F, 64, 228 },
        { Image::RGB8, 0, 0 },
        { Image::RGBA16F, 0, 0 },
    };
    for (const Case& c : cases) {
        Image::Surface image = Image::Surface::allocate(Image::SurfaceDescriptor(8, 4, c.format));
        // Only the pixel pointer and the descriptor are passed, so the image has to outlive a
        // texture that uses its memory in place.
        const auto texture = EngineInputTexture::fromImage(image.data(), image.descriptor());
        const EngineTextureDescriptor& d = texture->descriptor();
        EXPECT_EQ(int(d.pixelFormat), c.code) << c.format;
        EXPECT_EQ(int(d.channelsOrder), c.order) << c.format;
        // Both numbers must be tested: RGBA8 also has code 0 but order 228, and LUM8 has order 0
        // but code 12.
        if (c.order == 0 && c.code == 0) {
            EXPECT_FALSE(d.buffer) << c.format; // all zero
            EXPECT_EQ(d.width + d.height + d.mipmapCount, 0) << c.format;
            continue;
        }
        EXPECT_EQ(d.buffer, image.data()) << c.format; // compact: used in place
        EXPECT_EQ(d.width, 8);
        EXPECT_EQ(d.height, 4);
        EXPECT_EQ(d.mipmapCount, 1);
        // The way back must rebuild the format from code and order together, since RGBA8 and BGRA8
        // share code 0, and the pitch from the width.
        const Image::SurfaceDescriptor back = surfaceDescriptorOf(d);
        EXPECT_EQ(back.format, c.format);
        EXPECT_EQ(back.pitch, image.pitch());
        EXPECT_EQ(back.colorSpace, Image::Linear);
    }
    EngineTextureDescriptor other {};
    other.width = 4;
    // None of these codes comes out of the table above, yet several lead to the same formats: 4
    // gives RGBA8 just as 0 does. So the mapping back is wider than the mapping there, and 8 and
    // 88 end as UNKNOWN.
    for (const auto& [code, format] : std::vector<std::pair<int, Image::PixelFormat>> { { 4, Image::RGBA8 },
             { 20, Image::RGBA16 }, { 92, Image::LUM32F }, { 8, Image::UNKNOWN }, { 88, Image::UNKNOWN },
             { 80, Image::RGBA32F }, { 68, Image::RGBA32F } }) {
        other.pixelFormat = uint8_t(code);
        EXPECT_EQ(surfaceDescriptorOf(other).format, format) << code;
    }
}

TEST(EngineInputTexture, PaddedRowsAreCopiedCompactAndEngineChannelOrdersAreUndone)
{
    Image::SurfaceDescriptor padded(3, 2, Image::RGBA8);
    // Three RGBA8 pixels take 12 bytes, so each row ends in 4 bytes of padding, and two rows fill
    // the 32 bytes below.
    padded.pitch = 16;
    // The filler 0xEE (238) is above the pixel values 0 to 23, so copied padding would be noticed.
    std::vector<uint8_t> pixels(32, 0xEE);
    for (int y = 0; y < 2; ++y)
        for (int i = 0; i < 12; ++i)
            pixels[std::size_t(y * 16 + i)] = uint8_t(y * 12 + i);
    const auto texture = EngineInputTexture::fromImage(pixels.data(), padded);
    // Rows with gaps cannot be used in place, so the texture must hold memory of its own.
    ASSERT_NE(texture->descriptor().buffer, pixels.data());
    EXPECT_EQ(texture->surface().pitch(), 12);
    const auto* compact = static_cast<const uint8_t*>(texture->descriptor().buffer);
    // The second row starts at offset 16 in the source and holds 12, which has to land at offset
    // 12 in the copy.
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(compact[i], i);

    // The engine stored the channels reversed (order 0x1B): the surface gets them back in place.
    std::vector<uint8_t> engine { 1, 2, 3, 4, 5, 6, 7, 8 };
    // Zero initialisation leaves pixelFormat at 0, which is RGBA8 in the table of the test before.
    EngineTextureDescriptor reversed {};
    reversed.buffer = engine.data();
    reversed.width = 2;
    reversed.height = 1;
    reversed.channelsOrder = 0x1B;
    const auto fromEngine = EngineInputTexture::fromEngineTexture(reversed);
    ASSERT_TRUE(fromEngine->surface().hasData());
    // Reordering happens in a separate buffer, and the engine's bytes stay as they were.
    EXPECT_NE(fromEngine->surface().data(), engine.data());
    // Order 0x1B reads 3, 2, 1, 0 from the low end, so the pixel 1, 2, 3, 4 comes back as 4, 3, 2,
    // 1.
    EXPECT_EQ(std::vector<uint8_t>(fromEngine->surface().data(), fromEngine->surface().data() + 8),
        std::vector<uint8_t>({ 4, 3, 2, 1, 8, 7, 6, 5 }));
    // Identity, the swapped order and luminance are wrapped as they are.
    for (const auto& [code, order] : std::vector<std::pair<int, int>> { { 0, 228 }, { 0, 198 }, { 12, 0 } }) {
        reversed.pixelFormat = uint8_t(code);
        reversed.channelsOrder = uint8_t(order);
        // Pointer equality proves that no copy was made; the caller's bytes must therefore stay
        // alive as long as such a surface is used.
        EXPECT_EQ(EngineInputTexture::fromEngineTexture(reversed)->surface().data(), engine.data()) << code;
    }
}

} // namespace
} // namespace Qvx::ResourcesTest
