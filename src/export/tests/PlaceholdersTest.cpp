#include "archive/src/FileSystemArchive.h"
#include "datautils/tests/TextureSetDocument.h"
#include "export/src/ExportPlaceholders.h"
#include "export/src/ObjectHelpers.h"
#include "k7applicationstate/src/K7AppState.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceMetaData.h"
#include "resources/src/ResourceOwnership.h"
#include "resources/src/ResourceScene.h"
#include "resources/src/ResourcesManager.h"

#include <QTemporaryDir>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>

using namespace Qvx;
using DataUtilsTest::TextureSetDocument;

namespace {

ExportPlaceholders heroPlaceholders()
{
    return ExportPlaceholders(QVariant(QUrl::fromLocalFile(QStringLiteral("/assets/hero.fbx"))),
        QUrl::fromLocalFile(QStringLiteral("/projects/robot.tlx")), { { 101, QStringLiteral("BodyMat") } });
}

} // namespace

TEST(ExportPlaceholders, ResolvesForAStack)
{
    TextureSetDocument doc;
    const ExportPlaceholders placeholders = heroPlaceholders();
    struct Case
    {
        const char* pattern;
        Object stack;
        const char* expected;
    };
    const Case cases[] = {
        { "$TextureSet_$mesh", doc.stack, "Body_hero" },
        { "$TextureSet_$mesh", doc.second, "Body_Mask_hero" },
        { "$textureSet_x", Object(), "$textureSet_x" },
        { "$project/$MESH_$sceneMaterial", doc.stack, "robot/hero_BodyMat" },
        // No scene material of that uid: the placeholder stays.
        { "$sceneMaterial_$textureSet", doc.otherStack, "$sceneMaterial_Arm" },
        // Not a stack: only the export-wide values.
        { "$textureSet_$mesh", doc.material, "$textureSet_hero" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(placeholders.resolve(QString::fromUtf8(c.pattern), c.stack), QString::fromUtf8(c.expected))
            << c.pattern;
    EXPECT_EQ(
        placeholders.resolve(QStringLiteral("$mesh-$project-$textureSet")), QStringLiteral("hero-robot-$textureSet"));
}

TEST(ExportPlaceholders, FallbackNames)
{
    EXPECT_EQ(ExportPlaceholders::meshName(QVariant()), QStringLiteral("mesh"));
    EXPECT_EQ(ExportPlaceholders::meshName(QVariant(QUrl(QStringLiteral("https://example.com/a.fbx")))),
        QStringLiteral("mesh"));
    EXPECT_EQ(ExportPlaceholders::meshName(QVariant(QUrl::fromLocalFile(QStringLiteral("/m/a.b.obj")))),
        QStringLiteral("a.b"));
    EXPECT_EQ(ExportPlaceholders::projectName(QUrl()), QStringLiteral("Untitled"));
    const ExportPlaceholders unsaved(QVariant(), QUrl(), {});
    EXPECT_EQ(unsaved.resolve(QStringLiteral("$project_$mesh")), QStringLiteral("Untitled_mesh"));
}

TEST(ExportPlaceholders, TheOpenProjectsValues)
{
    ResourcesManager_ registry;
    QTemporaryDir dir;
    FileSystemArchive folder(QUrl::fromLocalFile(dir.path()), AbstractArchive::ReadWrite);
    ASSERT_TRUE(folder.mount());
    ResourceContext* context = registry.createContext(QStringLiteral("scenes"), &folder);
    struct ResetState
    {
        ~ResetState() { K7AppState::resetInstance(); }
    } resetState;

    // No scene and no project: the fallback names.
    K7AppState::instance()->setSceneUrl(QString());
    const ExportPlaceholders empty;
    EXPECT_EQ(empty.values, (QMap<QString, QString> { { "$mesh", "mesh" }, { "$project", "Untitled" } }));
    EXPECT_TRUE(empty.sceneMaterials.isEmpty());

    // The scene the application state names gives "$mesh" from where it was imported.
    Owner<ResourceScene> scene
        = ownResource(new ResourceScene(QStringLiteral("hero.assbin"), QUrl(QStringLiteral("/hero.assbin")), context));
    scene->setMetaData(MetaDataKeys::originUrl(), QUrl::fromLocalFile(QStringLiteral("/assets/hero.v2.fbx")));
    K7AppState::instance()->setSceneUrl(QStringLiteral("resource://scenes/hero.assbin"));
    const ExportPlaceholders fromScene;
    EXPECT_EQ(fromScene.values.value("$mesh"), "hero.v2");
    EXPECT_EQ(fromScene.values.value("$project"), "Untitled");
}

TEST(ObjectHelpers, FindsTheMaterialStackAbove)
{
    TextureSetDocument doc;
    Object channel = doc.addChannel(doc.second, 0x10, 0);
    EXPECT_EQ(findMaterialStack(channel), doc.second);
    EXPECT_EQ(findMaterialStack(doc.second, false), doc.second);
    EXPECT_EQ(findMaterialStack(doc.layers, false), doc.stack);
    EXPECT_TRUE(findMaterialStack(doc.material).isNull());
    EXPECT_TRUE(findMaterialStack(Object()).isNull());
    EXPECT_EQ(findAncestor(channel, [](const Object& o) { return o.typeName() == "DataMaterial"; }), doc.material);
    EXPECT_THROW(findAncestor(channel, std::function<bool(const Object&)>()), std::bad_function_call);
}
