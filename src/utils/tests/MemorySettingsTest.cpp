/*
 * Checks three sets of utilities: an in-memory settings map with slash-separated keys, ids that
 * carry a revision, and numeric helpers for cameras, point sequences and hashing. In the settings,
 * keys are normalised and prefixed by the open groups before they reach the map, and the modified
 * flag is expected to follow changes of the stored content. Saving and loading go through a Qt
 * data stream, so a buffer stands in for a file and has to be rewound between uses.
 */
#include "utils/src/MemorySettings.h"

#include "utils/src/NumericHelpers.h"
#include "utils/src/UniqueId.h"

#include <QBuffer>
#include <QDataStream>
#include <QHash>
#include <cmath>
#include <gtest/gtest.h>

using namespace Qvx;

TEST(MemorySettings, KeyNormalisation)
{
    // Slashes at either end go and runs inside shrink to one, so //a///b/ becomes a/b. A key of
    // slashes alone becomes the empty key.
    const struct
    {
        const char* key;
        const char* expected;
    } cases[] = { { "//a///b/", "a/b" }, { "/", "" }, { "a", "a" }, { "", "" }, { "a//", "a" }, { "///", "" } };
    for (const auto& c : cases)
        EXPECT_EQ(MemorySettings::normalizedKey(c.key), QString(c.expected)) << c.key;
}

TEST(MemorySettings, GroupsPrefixKeys)
{
    MemorySettings settings;
    settings.beginGroup("a/");
    // An empty group adds no prefix but still takes an endGroup of its own, which is why y below
    // lands in a/ after the first endGroup.
    settings.beginGroup("");
    settings.setValue("x", 1);
    EXPECT_EQ(settings.allKeys(), QStringList { "a/x" });
    settings.endGroup();
    settings.setValue("y", 2);
    settings.endGroup();
    settings.endGroup(); // one too many: nothing happens
    settings.setValue("z", 3);
    EXPECT_EQ(settings.allKeys(), (QStringList { "a/x", "a/y", "z" }));

    settings.beginGroup("g");
    settings.setValue("x", 4);
    // Lookups normalise the key and prefix the open group, so //x reads g/x.
    EXPECT_EQ(settings.value("//x"), QVariant(4));
    EXPECT_TRUE(settings.contains("x/"));
    settings.remove("x"); // exact full key: nothing removed
    EXPECT_TRUE(settings.contains("x"));
    settings.remove("g/x");
    EXPECT_FALSE(settings.contains("x"));
    EXPECT_EQ(settings.value("x", "default"), QVariant("default"));
}

TEST(MemorySettings, ModifiedFlagFollowsRealChanges)
{
    MemorySettings settings;
    settings.setValue("missing", QVariant()); // reads as an invalid variant already: no change
    EXPECT_FALSE(settings.isModified());
    EXPECT_FALSE(settings.contains("missing"));
    settings.setValue("x", 1);
    EXPECT_TRUE(settings.isModified());
    settings.setSaved();
    // Storing an equal value leaves the flag down.
    settings.setValue("x", 1);
    EXPECT_FALSE(settings.isModified());
    settings.remove("nothing");
    EXPECT_FALSE(settings.isModified());
    settings.clear();
    EXPECT_TRUE(settings.isModified());
    settings.setSaved();
    // The map is empty by now, so a second clear changes nothing.
    settings.clear();
    EXPECT_FALSE(settings.isModified());
}

TEST(MemorySettings, GroupCopyAndReplace)
{
    MemorySettings settings;
    settings.setValue("g/a", 1);
    settings.setValue("g/b", 2);
    settings.setValue("g/sub/c", 3);
    // Shares its first letter with group g but is no member of it. A comparison without the slash
    // would wrongly copy or remove it.
    settings.setValue("gx/a", 9);
    settings.setValue("h", 4);
    const MemorySettings copy = settings.group("g");
    EXPECT_EQ(copy.allKeys(), (QStringList { "a", "b", "sub/c" }));
    EXPECT_FALSE(copy.isModified());

    settings.setSaved();
    // The map replaces the whole group: b and sub/c are missing from it and disappear, a stays,
    // and d is added.
    settings.setGroup("g", { { "a", 1 }, { "d", 5 } });
    EXPECT_TRUE(settings.isModified());
    EXPECT_EQ(settings.allKeys(), (QStringList { "g/a", "g/d", "gx/a", "h" }));
    settings.setSaved();
    // The same content again is no change, so the flag stays down.
    settings.setGroup("g", { { "a", 1 }, { "d", 5 } });
    EXPECT_FALSE(settings.isModified());
    settings.setGroup("g", {});
    EXPECT_EQ(settings.allKeys(), (QStringList { "gx/a", "h" }));
}

TEST(MemorySettings, SaveAndLoadRoundTripAsQtDataStream)
{
    MemorySettings settings;
    settings.setValue("b", QStringLiteral("text"));
    settings.setValue("a/c", 2.5);
    QBuffer buffer;
    ASSERT_TRUE(buffer.open(QIODevice::ReadWrite));
    ASSERT_TRUE(settings.save(&buffer));
    EXPECT_TRUE(settings.isModified()); // saving does not mark as saved

    // What a plain Qt reader sees: a map of strings to variants.
    buffer.seek(0);
    QMap<QString, QVariant> raw;
    QDataStream reader(&buffer);
    reader >> raw;
    EXPECT_EQ(raw.value("a/c"), QVariant(2.5));

    buffer.seek(0);
    MemorySettings loaded;
    // Loading replaces the content and does not merge into it, so old must be gone afterwards.
    // This line also raises the flag that load has to lower.
    loaded.setValue("old", 1);
    ASSERT_TRUE(loaded.load(&buffer));
    EXPECT_EQ(loaded.allKeys(), (QStringList { "a/c", "b" }));
    EXPECT_EQ(loaded.value("b"), QVariant("text"));
    EXPECT_FALSE(loaded.isModified());

    QBuffer empty;
    ASSERT_TRUE(empty.open(QIODevice::ReadWrite));
    QDataStream writer(&empty);
    writer << QMap<QString, QVariant>();
    empty.seek(0);
    EXPECT_TRUE(loaded.load(&empty));
    EXPECT_TRUE(loaded.allKeys().isEmpty());
    EXPECT_FALSE(loaded.isModified());

    QBuffer truncated;
    // The stream opens with a 4-byte entry count and the 4-byte length of the first key, so 7
    // bytes break off inside that length.
    truncated.setData(buffer.data().left(7));
    ASSERT_TRUE(truncated.open(QIODevice::ReadOnly));
    EXPECT_FALSE(loaded.load(&truncated));
    EXPECT_TRUE(loaded.allKeys().isEmpty());
}

// Runs alone in its process (ctest runs each case separately), so the first ids are the process's first.
TEST(UniqueId, IdsAndRevisions)
{
    UniqueId first;
    UniqueId second;
    EXPECT_EQ(second.id(), first.id() + 1);
    // The id fills the upper 32 bits of value() and the revision the lower 32, so two fresh
    // neighbours differ by exactly 1 << 32.
    EXPECT_EQ(second.value() - first.value(), std::uint64_t(1) << 32);
    const std::uint64_t before = first.value();
    // bump() answers the revision it found, here 0, while value() moves on by one.
    EXPECT_EQ(first.bump(), 0u);
    EXPECT_EQ(first.value(), before + 1);
}

TEST(NumericHelpers, CameraAndSequences)
{
    const float pi = 3.14159265f;
    // Half the width over the tangent of half the angle: 18 / tan(45 degrees) = 18. The next check
    // runs the same numbers backwards.
    EXPECT_NEAR(focalLengthFromFov(pi / 2, 36.0f), 18.0f, 1e-4f);
    EXPECT_NEAR(fovFromFocalLength(18.0f, 36.0f), pi / 2, 1e-6f);
    EXPECT_NEAR(fovFromFocalLength(focalLengthFromFov(0.7f, 24.0f), 24.0f), 0.7f, 1e-6f);

    EXPECT_EQ(r2Point(0), (Float2 { 0.5f, 0.5f }));
    // Each step adds about 0.754878 and 0.569840 to the start of 0.5 and keeps the fraction:
    // 1.254878 gives 0.254878, and 1.069840 gives 0.069840.
    const Float2 p1 = r2Point(1);
    EXPECT_NEAR(p1[0], 0.25487769f, 1e-6f);
    EXPECT_NEAR(p1[1], 0.06984031f, 1e-6f);
    EXPECT_NEAR(goldenRatioPoint(0), 0.618034f, 1e-6f);
    // Twice 0.618034 is 1.236068, of which the fraction stays.
    EXPECT_NEAR(goldenRatioPoint(1), 0.236068f, 1e-5f);
    // With large indices, float rounding could lift a fraction to 1.0, which the half-open range
    // excludes.
    for (unsigned int n : { 7u, 1000u, 123456u }) {
        const Float2 p = r2Point(n);
        EXPECT_GE(p[0], 0.0f);
        EXPECT_LT(p[0], 1.0f);
        EXPECT_GE(p[1], 0.0f);
        EXPECT_LT(p[1], 1.0f);
    }
    // Flooring goes towards minus infinity, so -0.5 gives -1, where truncation would give 0.
    EXPECT_EQ(floorEach(Float2 { 1.5f, -0.5f }), (Float2 { 1.0f, -1.0f }));
    EXPECT_EQ(applyEach(Float2 { 4.0f, 9.0f }, [](float v) { return std::sqrt(v); }), (Float2 { 2.0f, 3.0f }));
}

TEST(NumericHelpers, QSizeHashKeysQtHashes)
{
    // boost::hash_combine of the width then the height from seed 0, low 32 bits. On a 64-bit size_t that is
    // the MurmurHash2 step: k *= m; k ^= k >> 47; k *= m; h ^= k; h *= m; h += 0xE6546B64, with
    // m = 0xC6A4A7935BD1E995 (worked out by hand from that rule, not by the code under test).
    EXPECT_EQ(qHash(QSize(640, 480)), 0xD99D282Du);
    EXPECT_EQ(qHash(QSize(480, 640)), 0x7C1E5329u); // order matters
    // All 1024 sizes must stay separate even where hashes collide. As h stays below 100, w * 100 +
    // h is unique, and 7 by 9 gives 709.
    QHash<QSize, int> cache;
    for (int w = 1; w <= 32; ++w)
        for (int h = 1; h <= 32; ++h)
            cache.insert(QSize(w, h), w * 100 + h);
    EXPECT_EQ(cache.size(), 32 * 32);
    EXPECT_EQ(cache.value(QSize(7, 9)), 709);
}
