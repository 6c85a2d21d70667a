/*
 * Checks the value types that describe a preview request: hints that turn a size and a sample
 * count into a render size, and keys that name a target and recognise it again. It also checks
 * that the types can be found by name in Qt's type system. The key test uses two contexts holding
 * resources of equal name and version, so that the effect of the context shows by itself.
 */
#include "PreviewsTestSupport.h"

#include <QHash>
#include <QMetaType>

namespace Qvx::PreviewsTest {
namespace {

TEST(PreviewComputationHints, RenderSizeAndLevelsFollowTheSamples)
{
    // The side grows in steps: 2 samples still render at 512, 4 at twice that, 8 at three times
    // and 16 at four times.
    const std::vector<std::pair<int, int>> sides = { { 1, 512 }, { 2, 512 }, { 4, 1024 }, { 8, 1536 }, { 16, 2048 } };
    for (const auto& [samples, side] : sides) {
        SCOPED_TRACE(samples);
        EXPECT_EQ(PreviewComputationHints(QSize(512, 512), samples, 0).renderSize(), QSize(side, side));
    }
    // Levels are base-2 logarithms of the render size, rounded up: 512 with 4 samples renders at
    // 1024, which gives 10. Below, 1000 also gives 10 and 1 gives 0.
    EXPECT_EQ(PreviewComputationHints(QSize(512, 512), 4, 0).renderLevels(), QSize(10, 10));
    EXPECT_EQ(PreviewComputationHints(QSize(1000, 1), 1, 0).renderLevels(), QSize(10, 0));
    EXPECT_FALSE(PreviewComputationHints().isValid());
    // The default sample count is valid, so it is not what makes default hints invalid.
    EXPECT_EQ(PreviewComputationHints().multisample, 1);
    EXPECT_TRUE(PreviewComputationHints(QSize(256, 256), 1, 1).isValid());
    EXPECT_FALSE(PreviewComputationHints(QSize(256, 256), 0, 1).isValid());
}

TEST(PreviewsKeyTest, KeysCompareHashAndMatchTheirTargets)
{
    ResourcesTest::RegistryScope registry;
    PaintData::registerPaintDataClasses();
    ResourceContext* shelf = registry.registry->createContext(QStringLiteral("shelf"), nullptr, 1);
    ResourceContext* other = registry.registry->createContext(QStringLiteral("other"), nullptr, 1);
    std::vector<Owner<AbstractResource>> owners;
    auto own = [&](const QString& name, ResourceContext* context, const QByteArray& version) {
        // The owners live to the end of the test, so the returned raw pointers stay usable
        // throughout.
        auto* made = new ResourcesTest::TestResource(name, context, version);
        owners.push_back(ownResource<AbstractResource>(made));
        return made;
    };
    AbstractResource* brush = own("brush", shelf, "v1");
    // The same name and version give the same id, so only the context tells the twin from `brush`.
    AbstractResource* twin = own("brush", other, "v1");
    AbstractResource* loose = own("loose", nullptr, "v1");

    const PreviewsKey key = PreviewsKey::forResource(brush);
    EXPECT_EQ(key.type, PreviewsKey::ResourceTarget);
    EXPECT_EQ(key.id, "brush/v1");
    EXPECT_EQ(key.context, "shelf");
    EXPECT_TRUE(key.matches(brush));
    EXPECT_TRUE(key.designates(brush));
    EXPECT_FALSE(key.matches(twin));
    // The cast selects the overload for resources, since objects can be matched too.
    EXPECT_FALSE(key.matches(static_cast<AbstractResource*>(nullptr)));
    // A resource without context is keyed, but never matches.
    const PreviewsKey looseKey = PreviewsKey::forResource(loose);
    EXPECT_TRUE(looseKey.context.isEmpty());
    EXPECT_FALSE(looseKey.matches(loose));

    // The resource pointer takes no part in equality, order or hash.
    PreviewsKey same = key;
    same.resource = nullptr;
    EXPECT_EQ(same, key);
    EXPECT_EQ(qHash(same, 7), qHash(key, 7));
    // The seed takes part in the hash.
    EXPECT_NE(qHash(key, 7), qHash(key, 8));
    EXPECT_NE(PreviewsKey::forResource(twin), key);
    EXPECT_TRUE(PreviewsKey::forResource(twin) < key); // "other" < "shelf"
    PreviewsKey object;
    object.type = PreviewsKey::ObjectTarget;
    EXPECT_TRUE(object < key); // by type first

    // The data context carries the shelf, and the object's key takes its context from there.
    DataContext data(shelf);
    Object source = data.createObject("DataSourceUniform");
    const PreviewsKey objectKey = PreviewsKey::forObject(source);
    EXPECT_EQ(objectKey.id, QString::number(source.uid()));
    EXPECT_EQ(objectKey.context, "shelf");
    EXPECT_TRUE(objectKey.matches(source));
    // An object can also be matched by context and uid, without a handle to it. The right uid in
    // the wrong context is not enough.
    EXPECT_TRUE(objectKey.matches(shelf, source.uid()));
    EXPECT_FALSE(objectKey.matches(other, source.uid()));
    EXPECT_FALSE(objectKey.matches(brush));
    EXPECT_FALSE(key.matches(source));

    // An object whose data context carries no resource context has a key without context that matches it.
    DataContext bare;
    Object alone = bare.createObject("DataSourceUniform");
    const PreviewsKey aloneKey = PreviewsKey::forObject(alone);
    EXPECT_TRUE(aloneKey.context.isEmpty());
    EXPECT_TRUE(aloneKey.matches(alone));
    // The empty context has to agree on both sides: neither key matches the other's object.
    EXPECT_FALSE(aloneKey.matches(source));
    EXPECT_FALSE(objectKey.matches(alone));
}

TEST(PreviewsMetaTypes, TravelUnderTheirNames)
{
    // Must come first: QMetaType::type looks the names up at run time and gives UnknownType for
    // one that is not registered. Queued signals between threads rely on such registrations to
    // copy their arguments.
    registerPreviewsMetaTypes();
    for (const char* name : { "PreviewsKey", "Previews", "PreviewComputationHints", "IComputationCache*" })
        EXPECT_NE(QMetaType::type(name), int(QMetaType::UnknownType)) << name;
}

} // namespace
} // namespace Qvx::PreviewsTest
