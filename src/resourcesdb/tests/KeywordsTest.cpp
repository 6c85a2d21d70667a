/*
 * Pins the mapping between usage bits, resource kinds and search keywords in both directions. The
 * first table goes from bits to words, the second from words back to bits, and the rest checks the
 * kind of a class and the words offered in the help. The directions are not inverses: 0x1 and
 * 0x200 both give "basematerial", which leads back to 0x201.
 */
#include "resourcesdb/src/Keywords.h"

#include "ResourcesDbTestSupport.h"
#include "resources/src/ResourceImage.h"
#include "resources/src/ResourceScene.h"
#include "resources/src/ResourceTavrel.h"
#include "resources/src/ResourceTavrelPackage.h"

#include <gtest/gtest.h>

namespace Qvx::ResourcesDB {
namespace {

QStringList sorted(const QSet<QString>& set)
{
    QStringList list = set.values();
    list.sort();
    return list;
}

TEST(KeywordsTest, UsageAndKindTables)
{
    struct Case
    {
        int usage;
        const char* keyword;
        QStringList keywords; // usageKeywords, sorted
    };
    // usageKeyword names a whole mask and usageKeywords collects the word of each bit, so 0x18 has
    // no single word but yields "alpha" and "texture". 0x4 contributes an empty word, while
    // 0x80000 contributes nothing.
    const Case cases[] = {
        { 0x0, "", {} },
        { 0x1, "basematerial", { "basematerial" } },
        { 0x4, "", { "" } },
        { 0x200, "basematerial", { "basematerial" } },
        { 0x201, "", { "basematerial" } },
        { 0x4000, "export", { "export" } },
        { 0x40000, "colorlut", { "colorlut" } },
        { 0x80000, "", {} },
        { 0x18, "", { "alpha", "texture" } },
        { -1, "resource",
            { "", "alpha", "basematerial", "brush", "colorlut", "emitter", "environment", "export", "filter",
                "generator", "particle", "procedural", "receiver", "shader", "smartmask", "smartmaterial", "texture",
                "tool" } },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(usageKeyword(c.usage), QString::fromLatin1(c.keyword)) << c.usage;
        EXPECT_EQ(sorted(usageKeywords(c.usage)), c.keywords) << c.usage;
    }
    // Nineteen bits give 18 words because "basematerial" serves two of them and a set keeps it
    // once.
    EXPECT_EQ(usageKeywords(-1).size(), 18);

    // Words are matched with their case, so "Texture" gives 0. A wider word joins several bits:
    // "script" is 0x40 and 0x80 together.
    const std::pair<const char*, int> fromKeyword[] = { { "texture", 0x10 }, { "Texture", 0 }, { "mesh", 0 },
        { "basematerial", 0x201 }, { "script", 0xC0 }, { "preset", 0x1E00 }, { "image", 0x4001A }, { "tavrel", 0x8139 },
        { "resource", -1 }, { "", 0 }, { "unknown", 0 } };
    for (const auto& [keyword, usages] : fromKeyword)
        EXPECT_EQ(usagesFromKeyword(QString::fromLatin1(keyword)), usages) << keyword;

    EXPECT_EQ(kindKeyword(&ResourceImage::staticMetaObject), QStringLiteral("image"));
    EXPECT_EQ(kindKeyword(&ResourceTavrel::staticMetaObject), QStringLiteral("tavrel"));
    EXPECT_EQ(kindKeyword(&ResourceScene::staticMetaObject), QString());
    EXPECT_EQ(kindKeyword(&ResourceTavrelPackage::staticMetaObject), QString());
    EXPECT_EQ(kindKeyword(&AbstractResource::staticMetaObject), QStringLiteral("resource"));
    // The most derived class only: a subclass of a listed class has no kind keyword.
    ResourcesDBTest::FakeResource fake(QStringLiteral("fake"), nullptr);
    EXPECT_EQ(kindKeyword(fake), QString());
    EXPECT_EQ(kindKeyword(nullptr), QString());

    const QStringList help = helpUsageKeywords();
    EXPECT_EQ(help.size(), 16);
    EXPECT_FALSE(help.contains(QStringLiteral("export")));
    EXPECT_EQ(help.first(), QStringLiteral("basematerial"));
    EXPECT_EQ(help.last(), QStringLiteral("smartmask"));
    // A word offered in the help must lead to at least one usage bit.
    for (const QString& keyword : help)
        EXPECT_NE(usagesFromKeyword(keyword), 0) << keyword.toStdString();
}

} // namespace
} // namespace Qvx::ResourcesDB
