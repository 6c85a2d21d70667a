// Channel kinds, encodings and the normalisation, equality and key of bitmap settings records.
#include "paintengine/src/mirrors/EngineBitmapSettings.h"

#include <gtest/gtest.h>

namespace Qvx::PaintEngine {
namespace {

// Both functions must agree on every row. The type is a bit mask, and a value with no bit or with
// several bits falls back to kind 1.
TEST(EngineBitmapSettingsTest, ChannelKindsByChannelType)
{
    const std::pair<uint32_t, int32_t> cases[] = {
        { 0x1, 2 }, // base colour
        { 0x4, 2 }, // specular
        { 0x10, 2 }, // emissive
        { 0x400, 2 }, // transmissive
        { 0x1000000, 2 }, // diffuse
        { 0x2, 3 }, // height
        { 0x20, 3 }, // displacement
        { 0x400000, 4 }, // normal
        { 0x80, 1 }, // roughness
        { 0x8, 1 }, // opacity
        { 0x3, 1 }, // two bits at once are no channel
        { 0, 1 },
    };
    // A failing type is printed in hexadecimal, to match the table.
    for (const auto& [type, kind] : cases) {
        EXPECT_EQ(channelKind(type), kind) << std::hex << type;
        EXPECT_EQ(channelValueKind(type), kind) << std::hex << type;
    }
}

TEST(EngineBitmapSettingsTest, DefaultAndDerivedEncodings)
{
    EXPECT_EQ(defaultEncoding(2), 1);
    EXPECT_EQ(defaultEncoding(4), 5);
    EXPECT_EQ(defaultEncoding(3), 3);
    EXPECT_EQ(defaultEncoding(1), 3);
    // The float flag changes the encoding for kinds 2 and 3 only; kinds 4 and 1 give the same
    // encoding for both sorts of data.
    const struct
    {
        int32_t kind;
        bool isFloat;
        int32_t encoding;
    } cases[] = { { 2, false, 2 }, { 2, true, 1 }, { 3, false, 4 }, { 3, true, 3 }, { 4, false, 6 }, { 4, true, 6 },
        { 1, false, 3 }, { 1, true, 3 } };
    for (const auto& c : cases)
        EXPECT_EQ(encodingForData(c.kind, c.isFloat), c.encoding) << c.kind << " " << c.isFloat;
}

TEST(EngineBitmapSettingsTest, NormalisationRules)
{
    EngineBitmapSettings s;
    s.mode = 2;
    s.modeA = 2;
    s.modeB = 0;
    normalize(s);
    // modeB 0 becomes 3, and a modeA of 2 beside a modeB of 3 becomes 3 as well.
    EXPECT_EQ(s.modeB, 3);
    EXPECT_EQ(s.modeA, 3);

    EngineBitmapSettings t;
    t.conversion = 3;
    t.encoding = 3;
    t.modeA = 2;
    t.modeB = 1;
    normalize(t);
    // A code of 3 turns into 1 in both fields, while the pair of modes 2 and 1 is already in
    // normal form.
    EXPECT_EQ(t.conversion, 1);
    EXPECT_EQ(t.encoding, 1);
    EXPECT_EQ(t.modeA, 2);
    EXPECT_EQ(t.modeB, 1);

    const struct
    {
        // The 0 of the first row is read as 3. A first value of 2 gives way only to a second value
        // of 3, so (2, 1) and (1, 3) stay as they are.
        int32_t a, b, wantA, wantB;
    } alpha[] = { { 3, 0, 3, 3 }, { 2, 3, 3, 3 }, { 2, 1, 2, 1 }, { 1, 3, 1, 3 } };
    for (const auto& c : alpha) {
        int32_t a = c.a;
        int32_t b = c.b;
        normalizeAlpha(a, b);
        EXPECT_EQ(std::make_pair(a, b), std::make_pair(c.wantA, c.wantB)) << c.a << " " << c.b;
    }
    int32_t a = 3;
    int32_t b = 2;
    normalizeCodes(a, b);
    EXPECT_EQ(std::make_pair(a, b), std::make_pair(1, 2));
}

TEST(EngineBitmapSettingsTest, ChannelKindCountsOnlyWhenACodeIsDerived)
{
    const struct
    {
        int32_t conversion, encoding;
        bool equal;
    } cases[] = { { 1, 2, true }, { 0, 2, false }, { 1, 0, false }, { 0, 0, false } };
    // One code of 0 is enough to make the channel kind count, in the comparison and in the key
    // alike. Equal settings must give equal keys, or a lookup by key would miss them.
    for (const auto& c : cases) {
        EngineBitmapSettings x;
        x.mode = 1;
        x.conversion = c.conversion;
        x.encoding = c.encoding;
        x.modeA = 2;
        x.extra = 1;
        EngineBitmapSettings y = x;
        x.channelKind = 2;
        y.channelKind = 4;
        EXPECT_EQ(sameSettings(x, y), c.equal) << c.conversion << " " << c.encoding;
        EXPECT_EQ(settingsKey(x) == settingsKey(y), c.equal) << c.conversion << " " << c.encoding;
        y.channelKind = 2;
        EXPECT_TRUE(sameSettings(x, y));
        y.extra = 0;
        EXPECT_FALSE(sameSettings(x, y));
    }
}

TEST(EngineBitmapSettingsTest, KeyFieldsAtTheirBits)
{
    EngineBitmapSettings s;
    s.mode = 1;
    s.conversion = 2;
    s.encoding = 3;
    s.modeA = 4;
    s.modeB = 5;
    s.extra = 1;
    s.channelKind = 2;
    // Each field takes four bits from the lowest up: mode 1, conversion 2, encoding 3, modeA 4,
    // modeB 5, then extra at bit 20. The kind is left out because both codes are set.
    EXPECT_EQ(settingsKey(s), 0x154321u);
    s.conversion = 0;
    // extra (bit 20) and the kind (bit 21 on) share bits: the key is only a hash.
    EXPECT_EQ(settingsKey(s), 0x154301u | (2u << 21));
}

} // namespace
} // namespace Qvx::PaintEngine
