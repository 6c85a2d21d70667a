/*
 * Pins down tables and strings that other code and stored data may refer to by value: metadata
 * keys, pixel format names, context name rules and log channel names. Each is compared with a
 * literal copy, so a change to any of them has to be made here too.
 */
#include "ResourceTestSupport.h"
#include "resources/src/ImageResourceFile.h"
#include "resources/src/ResourceLogChannels.h"

#include <gtest/gtest.h>

namespace Qvx::ResourcesTest {
namespace {

TEST(ResourceConstants, TheSharedTablesHoldTheirPublishedValues)
{
    struct KeyRow
    {
        const ResourceMetaData::Key& key;
        const char* name;
        // 0 stands for a key without versions and 1 for one with them, which the check against the
        // unversioned set relies on.
        int versioning;
        int version;
    };
    const KeyRow keys[] = {
        { MetaDataKeys::resourceCategory(), "resource_category", 1, -1 },
        { MetaDataKeys::customPreview(), "custom-preview", 0, -1 },
        { MetaDataKeys::resourceKeywords(), "resource_keywords", 1, 0 },
        { MetaDataKeys::relativeShelfPath(), "relative_shelf_path", 0, -1 },
        { MetaDataKeys::resourceUsage(), "resource_usage", 0, -1 },
        { MetaDataKeys::originUrl(), "originUrl", 0, -1 },
        { MetaDataKeys::previews(), "previews", 1, -1 },
        { MetaDataKeys::isEmitterReceiver(), "isEmitterReceiver", 1, -1 },
        { MetaDataKeys::isGlobal(), "isGlobal", 1, -1 },
    };
    // Read only after the table above has called each accessor, since building an unversioned key
    // is what puts its name in the set.
    const QSet<QString> unversioned = ResourceMetaData::registeredUnversionedKeys();
    for (const KeyRow& row : keys) {
        EXPECT_EQ(row.key.name(), QString::fromLatin1(row.name));
        EXPECT_EQ(row.key.versioning(), row.versioning) << row.name;
        EXPECT_EQ(row.key.version(), row.version) << row.name;
        // Checks both directions: "originUrl" must be in the set, and "previews" must not be.
        EXPECT_EQ(unversioned.contains(row.key.name()), row.versioning == 0) << row.name;
    }
    // Building an unversioned key again leaves its name in the set once.
    const int before = ResourceMetaData::registeredUnversionedKeys().size();
    ResourceMetaData::Key again(QStringLiteral("custom-preview"), ResourceMetaData::Key::Unversioned);
    EXPECT_EQ(ResourceMetaData::registeredUnversionedKeys().size(), before);

    // The whole maps are compared, so an extra entry fails as well as a missing one. The space at
    // the end of "RGB8 " is part of the key.
    const QMap<QString, Image::PixelFormat> expected {
        { "UNKNOWN", Image::UNKNOWN },
        { "LUM8", Image::LUM8 },
        { "RGB8 ", Image::RGB8 },
        { "BGR8", Image::BGR8 },
        { "RGBA8", Image::RGBA8 },
        { "BGRA8", Image::BGRA8 },
        { "LUM16", Image::LUM16 },
        { "RGB16", Image::RGB16 },
        { "RGBA16", Image::RGBA16 },
        { "LUM16F", Image::LUM16F },
        { "RGB16F", Image::RGB16F },
        { "RGBA16F", Image::RGBA16F },
        { "LUM32F", Image::LUM32F },
        { "RGB32F", Image::RGB32F },
        { "RGBA32F", Image::RGBA32F },
    };
    EXPECT_EQ(kPixelFormatNames(), expected);

    // kShelfNameCharacterKinds
    EXPECT_EQ(
        ResourceContext::contextNameRules(), QStringList({ "lowercase letters", "numbers", "underscores", "hyphens" }));

    using namespace ResourceLogChannels;
    // Compared as lists, so each constant is matched with the text at the same place.
    EXPECT_EQ(QStringList({ kResourceImage, kFreeimage, kMetaData, kUrlHelpers, kRunTimeInfo }),
        QStringList({ "ResourceImage", "Freeimage", "Meta Data", "Url Helpers", "RunTimeInfo" }));
}

} // namespace
} // namespace Qvx::ResourcesTest
