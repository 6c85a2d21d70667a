// The lookups of shader tweaks: by name or label among the three tweak kinds (usage-free matches first), by
// URL across contexts (the authority's context wins), and the versioned lookup's dispatch on the version suffix.
#include "resources/src/TweakResourceLookup.h"

#include "ResourceTestSupport.h"
#include "resources/src/ResourceImage.h"
#include "resources/src/ResourceOwnership.h"
#include "resources/src/ResourceUrl.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

namespace Qvx {
namespace {

using ResourcesTest::RegistryScope;
using ResourcesTest::TestResource;

// Members are destroyed in reverse order of declaration, so the owners let go of the resources
// while the registry and its contexts still exist. Keep owners declared last.
class TweakResourceLookupTest : public ::testing::Test
{
protected:
    // The installed lookup outlives a test body and may hold references to its locals, so it is
    // taken out after each test.
    void TearDown() override { setPresetUrlLookup({}, {}); }

    // Makes a file image that owners keeps alive, so the plain pointer returned stays good for the
    // whole test. The default version 1.png is the one the URLs below ask for.
    ResourceImage* image(const QString& name, ResourceContext* context, AbstractResource::Usages usages,
        const QByteArray& version = QByteArrayLiteral("1.png"))
    {
        auto* made = new ResourceImage(name, QUrl::fromLocalFile(dir.filePath(name)), context, version);
        owners.emplace_back(ownResource<AbstractResource>(made));
        made->setUsage(usages);
        return made;
    }

    QTemporaryDir dir;
    RegistryScope scope;
    ResourcesManager_& registry = *scope.registry;
    ResourceContext* shelf = registry.createContext(QStringLiteral("shelf"), nullptr);
    ResourceContext* project = registry.createContext(QStringLiteral("project"), nullptr);
    std::vector<Owner<AbstractResource>> owners;
};

TEST_F(TweakResourceLookupTest, NamesAndLabelsPreferResourcesWithoutUsages)
{
    ResourceImage* usedWood = image(QStringLiteral("wood"), shelf, AbstractResource::TEXTURE);
    // The usage-free match is created second, so a lookup that just took the earliest created one
    // would fail the first row.
    ResourceImage* freeWood = image(QStringLiteral("wood"), project, AbstractResource::NO_USAGE);
    // Two full names that share the label stone, both with usages, so neither wins by being free.
    ResourceImage* firstStone = image(QStringLiteral("a/stone"), shelf, AbstractResource::TEXTURE);
    ResourceImage* secondStone = image(QStringLiteral("b/stone"), shelf, AbstractResource::MASK);
    auto* other = new TestResource(QStringLiteral("brick"), shelf);
    owners.emplace_back(ownResource<AbstractResource>(other));
    other->allowed = AbstractResource::NO_USAGE;

    // Among matches that all have usages, the first in the registry's order.
    AbstractResource* firstLabelled = nullptr;
    // The registry's order is not assumed to be the order of creation; the test walks it to learn
    // which of the two comes first.
    for (AbstractResource* r : registry.resources()) {
        if (r == firstStone || r == secondStone) {
            firstLabelled = r;
            break;
        }
    }
    // The URL rows show that context and version both have to match: shelf/wood exists as 1.png,
    // so asking for 2.png gives null rather than the other version.
    const struct
    {
        QString text;
        AbstractResource* expected;
    } rows[] = {
        { QStringLiteral("wood"), freeWood },
        { QStringLiteral("stone"), firstLabelled },
        { QStringLiteral("a/stone"), firstStone },
        { QStringLiteral("brick"), nullptr }, // not an image, procedural material or preset
        { QStringLiteral("nothing"), nullptr },
        { QString(), nullptr },
        { QStringLiteral("resource://shelf/wood?version=1.png"), usedWood },
        { QStringLiteral("resource://project/wood?version=1.png"), freeWood },
        { QStringLiteral("resource://shelf/wood?version=2.png"), nullptr },
    };
    for (const auto& row : rows)
        EXPECT_EQ(findTweakResource(row.text), row.expected) << row.text.toStdString();
    // If both names gave one resource, the rows for shelf and project could not tell the contexts
    // apart.
    EXPECT_NE(usedWood, freeWood);
}

TEST_F(TweakResourceLookupTest, AUrlPrefersTheContextItsAuthorityNames)
{
    // Path and version are the same in both contexts, which leaves the authority as the one thing
    // that can decide.
    ResourceImage* onShelf = image(QStringLiteral("maps/ao"), shelf, AbstractResource::TEXTURE);
    ResourceImage* inProject = image(QStringLiteral("maps/ao"), project, AbstractResource::TEXTURE);
    const QByteArray version = QByteArrayLiteral("1.png");
    EXPECT_EQ(findResourceAmongTweakKinds(ResourceUrl::fromParts("project", "maps/ao", version)), inProject);
    // A leading slash in the path must make no difference.
    EXPECT_EQ(findResourceAmongTweakKinds(ResourceUrl::fromParts("shelf", "/maps/ao", version)), onShelf);
    // No context of that name: the first the registry gives.
    AbstractResource* found = findResourceAmongTweakKinds(ResourceUrl::fromParts("elsewhere", "maps/ao", version));
    EXPECT_TRUE(found == onShelf || found == inProject);
    // The context and path match here, but the version does not, and there is no fallback to
    // another version.
    EXPECT_EQ(findResourceAmongTweakKinds(ResourceUrl::fromParts("shelf", "maps/ao", "2.png")), nullptr);
}

TEST_F(TweakResourceLookupTest, AVersionedUrlIsLookedUpByTheSuffixOfItsVersion)
{
    ResourceImage* wood = image(QStringLiteral("wood"), shelf, AbstractResource::TEXTURE);
    // Records the path and mode of each call to the preset lookup, so the test can tell which URLs
    // reached it.
    std::vector<std::pair<QString, int>> asked;
    auto* preset = new TestResource(QStringLiteral("brush"), shelf);
    owners.emplace_back(ownResource<AbstractResource>(preset));
    // The lookup answers any URL with preset, so getting preset back proves the dispatch and not a
    // match by name.
    const auto install = [&] {
        setPresetUrlLookup(
            [&](const ResourceUrl& url, int mode) -> AbstractResource* {
                asked.emplace_back(url.relativePath(), mode);
                return preset;
            },
            { QStringLiteral("tlpr") });
    };

    EXPECT_EQ(findVersionedTweakResource(ResourceUrl::fromParts("shelf", "wood", "1.png")), wood);
    EXPECT_EQ(findVersionedTweakResource(ResourceUrl::fromParts("shelf", "brush", "abc.tlpr")), nullptr)
        << "no preset lookup installed yet";
    EXPECT_TRUE(presetFileExtensions().isEmpty());

    install();
    EXPECT_EQ(presetFileExtensions(), QStringList { QStringLiteral("tlpr") });
    EXPECT_EQ(findVersionedTweakResource(ResourceUrl::fromParts("shelf", "brush", "abc.tlpr")), preset);
    // Stops the test here on a failure, since the next line reads the first entry.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].second, 1) << "the restore is allowed";
    EXPECT_EQ(findVersionedTweakResource(ResourceUrl::fromParts("shelf", "brush", "abc.TLPR")), nullptr)
        << "suffixes compare case-sensitively";
    EXPECT_EQ(findVersionedTweakResource(ResourceUrl::fromParts("shelf", "gone", "abc.png")), nullptr)
        << "an image no orphanage restores";
    EXPECT_EQ(findVersionedTweakResource(ResourceUrl::fromParts("shelf", "gone", "abc.xyz")), nullptr);
    // Still the one call from abc.tlpr: the suffixes TLPR, png and xyz never reached the preset
    // lookup.
    EXPECT_EQ(asked.size(), 1u);

    // An empty function uninstalls the lookup, and the extensions passed along with it are
    // dropped.
    setPresetUrlLookup({}, { QStringLiteral("tlpr") });
    EXPECT_TRUE(presetFileExtensions().isEmpty()) << "uninstalled";
}

} // namespace
} // namespace Qvx
