// The exchange form of shader instances and tweaks, and short resource URLs in and out of it.
#include "shadertweaks/src/ShaderVariants.h"

#include "ShaderTweaksFixture.h"
#include "archive/src/FileSystemArchive.h"
#include "data/src/Primitive.h"
#include "datautils/src/DataModifier.h"
#include "datautils/src/DataVariantException.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceImage.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceOwnership.h"
#include "resources/src/ResourceTavrel.h"
#include "resources/src/ResourceTavrelPackage.h"
#include "resources/src/ResourceUrl.h"
#include "resources/src/ResourcesManager.h"
#include "resources/tests/TavrelTestSupport.h"
#include "shadertweaks/src/ShaderTweaksDelegate.h"
#include "shadertweaks/src/TweaksCreation.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QUndoStack>

namespace Qvx::ShaderTweaksTest {
namespace {

using namespace PaintData;

// QJsonObject keeps its keys sorted, so the compact text depends on the content alone and can be
// compared with a literal.
QString jsonText(const QVariant& value)
{
    return QString::fromUtf8(QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact));
}

// Two contexts, "shelf" and "project1", stand on the same archive over one temporary directory, so
// a resource's context shows in its URL but not in the place of its file.
class ShaderVariantsTest : public ShaderTweaksFixture
{
protected:
    ShaderVariantsTest()
    {
        folder = std::make_unique<FileSystemArchive>(QUrl::fromLocalFile(dir.path()), AbstractArchive::ReadWrite);
        // The archive is mounted before the two contexts are created on it.
        EXPECT_TRUE(folder->mount());
        shelf = registry.createContext(QStringLiteral("shelf"), folder.get());
        project = registry.createContext(QStringLiteral("project1"), folder.get());
    }
    ResourceImage* image(const QString& name, const QString& file, ResourceContext* in)
    {
        // No file is written at this path; the image exists as a resource with a URL and nothing
        // more. The bare pointer returned stays valid because `owners` holds the image until the
        // fixture is destroyed.
        auto* made = new ResourceImage(name, QUrl::fromLocalFile(dir.filePath(file)), in, "1.png");
        owners.emplace_back(ownResource<AbstractResource>(made));
        return made;
    }
    static QString urlOf(const AbstractResource* resource)
    {
        return QString::fromStdString(resource->resourceUrl().toStdString());
    }
    // g1, g2 (group G) and an ungrouped texture tweak t, described by a delegate.
    Object instance(const QString& textureUrl)
    {
        // The order of the calls fixes the indices the tests use with getObjectAt(): g1 is 0, g2
        // is 1 and t is 2.
        Object data = shaderData();
        data.setPrimitive("name", Primitive(std::string("A")));
        addTweak(data, "DataTweakFloat", "g1", Primitive(0.5f));
        addTweak(data, "DataTweakInt", "g2", Primitive(int32_t(3)));
        // The test is for a null string, not an empty one: QString() leaves the texture tweak out,
        // while an empty but non-null URL would still add it.
        if (!textureUrl.isNull())
            addTweak(data, "DataTweakResourceUrl", "t", Primitive(textureUrl.toStdString()));
        return data;
    }
    std::unique_ptr<ITweaksDelegate> delegate()
    {
        // g1 and g2 share the group "G", t is marked as a texture, and c describes a tweak that
        // instance() does not make; the description test appends it itself.
        return createTweaksDelegate(
            QList<ParameterDesc> { { QStringLiteral("g1"), DataType_Float, json(R"({"group": "G", "widget": "x"})") },
                { QStringLiteral("g2"), DataType_Int, json(R"({"group": "G", "widget": "combobox",
                "values": {"One": 3, "Zero": 0}})") },
                { QStringLiteral("t"), DataType_ByteArray, json(R"({"usage": "texture"})") },
                { QStringLiteral("c"), DataType_Float3, json(R"({"widget": "color", "label": "Tint"})") } });
    }

    // Members are destroyed in reverse order: the owned resources go first, then the archive and
    // the registry, and the directory with its files last.
    QTemporaryDir dir;
    ResourcesManager_ registry;
    std::unique_ptr<FileSystemArchive> folder;
    ResourceContext* shelf = nullptr;
    ResourceContext* project = nullptr;
    std::vector<Owner<AbstractResource>> owners;
};

TEST_F(ShaderVariantsTest, AnInstanceBecomesItsExchangeMapWithGroupsAndShortUrls)
{
    ResourceImage* wood = image(QStringLiteral("wood"), QStringLiteral("wood.png"), shelf);
    const auto described = delegate();
    const Object data = instance(urlOf(wood));
    // The usage "texture" sends t to "materials", while g1 and g2 land under their group in
    // "parameters". With flags 0 the URL is written in full.
    EXPECT_EQ(jsonText(shaderDataToVariant(data, QStringLiteral("pbr"), described.get(), 0)),
        QStringLiteral(R"({"materials":{"t":"%1"},"parameters":{"G":{"g1":0.5,"g2":3}},)"
                       R"("shader":"pbr","shaderInstance":"A"})")
            .arg(urlOf(wood)));
    // The same instance with the short URL flag differs in the URL alone.
    EXPECT_EQ(jsonText(shaderDataToVariant(data, QStringLiteral("pbr"), described.get(), ShaderVariant_ShortUrls)),
        QStringLiteral(R"({"materials":{"t":"//shelf/wood.png"},"parameters":{"G":{"g1":0.5,"g2":3}},)"
                       R"("shader":"pbr","shaderInstance":"A"})"));
    // Without texture tweak, no "materials"; without delegate, no groups.
    EXPECT_EQ(jsonText(shaderDataToVariant(instance(QString()), QString(), nullptr, 1)),
        QStringLiteral(R"({"parameters":{"g1":0.5,"g2":3},"shader":"","shaderInstance":"A"})"));
}

TEST_F(ShaderVariantsTest, MergingRenamesAndSetsTweakValuesFromEveryCategory)
{
    ResourceImage* ao = image(QStringLiteral("maps/ao"), QStringLiteral("ao.png"), project);
    const Object data = instance(QStringLiteral("resource://shelf/none"));
    QUndoStack stack;
    DataModifier modifier(&stack);
    // g1 is given twice, as 1 and inside "grp" as 2; "g1" sorts before "grp", so 1 is expected. g2
    // is given as 4 in "parameters" and as 9 in "tweaks", and 4 is expected, again the first in
    // key order.
    mergeVariantInShaderData(data, &modifier, json(R"({"shader": "other", "name": "ignored", "shaderInstance": "B",
            "parameters": {"g1": 1, "grp": {"g1": 2, "g2": 4}}, "materials": {"t": "//project1/maps/ao"},
            "tweaks": {"g2": 9}})"));
    EXPECT_EQ(data.getByteArray("name"), "B");
    // The JSON numbers arrive in the type of the tweak they are merged into: a float for g1, an
    // int32 for g2.
    EXPECT_EQ(data.getObjectAt("tweaks", 0).getPrimitive("value"), Primitive(1.f));
    EXPECT_EQ(data.getObjectAt("tweaks", 1).getPrimitive("value"), Primitive(int32_t(4)));
    // The short URL is resolved on the way in, so the tweak holds the full URL of the image.
    EXPECT_EQ(data.getObjectAt("tweaks", 2).getByteArray("value"), urlOf(ao).toStdString());
    // The edits went through the modifier, so they are on its undo stack.
    EXPECT_GT(stack.count(), 0);

    // Without "shaderInstance" the name stays.
    mergeVariantInShaderData(data, &modifier, json(R"({"shader": "x", "name": "C"})"));
    EXPECT_EQ(data.getByteArray("name"), "B");

    // An identifier the instance has no tweak for fails the merge.
    try {
        // A try block is used instead of EXPECT_THROW because the text of the exception is checked
        // too; ADD_FAILURE is reached when nothing is thrown.
        mergeVariantInShaderData(data, &modifier, json(R"({"parameters": {"nope": 1}})"));
        ADD_FAILURE() << "merged an unknown tweak";
    } catch (const DataVariantException& e) {
        const QString text = QString::fromStdString(e.message());
        EXPECT_TRUE(text.startsWith("Merge data error: ")) << e.what();
        EXPECT_TRUE(text.contains("Error while parsing tweaks member value: ")) << e.what();
    }

    // One tweak alone.
    const Object g1 = data.getObjectAt("tweaks", 0);
    // Merging into a single tweak takes over "value" and leaves the identifier alone, so g1 is
    // still found under its name afterwards.
    mergeVariantInTweak(g1, &modifier, json(R"({"value": 7.5, "identifier": "renamed"})"));
    EXPECT_EQ(g1.getPrimitive("value"), Primitive(7.5f));
    EXPECT_EQ(g1.getByteArray("identifier"), "g1");
    EXPECT_EQ(tweakValueToVariant(g1, 0).toFloat(), 7.5f);
}

TEST_F(ShaderVariantsTest, ShortUrlsNameImagesAndGraphsByContextAndFile)
{
    ResourceImage* wood = image(QStringLiteral("wood"), QStringLiteral("wood.png"), shelf);
    ResourceImage* ao = image(QStringLiteral("maps/ao"), QStringLiteral("ao.png"), project);
    ResourcesTest::GraphSpec oak;
    oak.packageUrl = "pkg://oak";
    oak.label = "oak";
    // The package is written to the temporary directory before create() is called; "/trees.tvar"
    // names it from the root of the archive, which is that directory.
    ASSERT_TRUE(ResourcesTest::writeFile(dir.filePath(QStringLiteral("trees.tvar")),
        ResourcesTest::packageWith(ResourcesTest::descriptionXml({ oak }))));
    Owner<ResourceTavrelPackage> package
        = ResourceTavrelPackage::create(QStringLiteral("trees"), QUrl(QStringLiteral("/trees.tvar")), shelf, "v1");
    ASSERT_TRUE(package);
    // The block ends the life of the locked references before the lookups below, and the bare
    // pointer is what remains of them.
    ResourceTavrel* graph = nullptr;
    {
        const std::vector<LockedRef<ResourceTavrel>> graphs = package->graphs();
        ASSERT_EQ(graphs.size(), 1u);
        graph = graphs[0].get();
    }
    // The expected short forms differ in kind: wood appears by its file name wood.png, ao by its
    // resource name maps/ao, and the graph by the package file followed by its label.
    const struct
    {
        QString full;
        QString simplified;
        AbstractResource* resource;
    } rows[] = {
        { urlOf(wood), QStringLiteral("//shelf/wood.png"), wood },
        { urlOf(ao), QStringLiteral("//project1/maps/ao"), ao },
        { urlOf(graph), QStringLiteral("//shelf/trees.tvar/oak"), graph },
    };
    for (const auto& row : rows) {
        // Names the row in the message of a failing check, since all rows share the same three
        // lines.
        SCOPED_TRACE(row.full.toStdString());
        // Three ways are checked for a row: full to short, short to resource, and full to
        // resource, so the lookup has to accept both forms.
        EXPECT_EQ(simplifyResourceUrl(row.full), row.simplified);
        EXPECT_EQ(findResourceBySimplifiedUrl(row.simplified), row.resource);
        EXPECT_EQ(findResourceBySimplifiedUrl(row.full), row.resource);
    }
    // Unknown resources and texts stay as written; a name is found by the plain lookup.
    EXPECT_EQ(simplifyResourceUrl(QStringLiteral("resource://shelf/gone?version=1.png")),
        QStringLiteral("resource://shelf/gone?version=1.png"));
    EXPECT_EQ(simplifyResourceUrl(QStringLiteral("wood")), QStringLiteral("wood"));
    EXPECT_EQ(findResourceBySimplifiedUrl(QStringLiteral("wood")), wood);
    // A text in the short form that matches no resource gives null.
    EXPECT_EQ(findResourceBySimplifiedUrl(QStringLiteral("//shelf/a/b/c")), nullptr);
}

TEST_F(ShaderVariantsTest, TweakDescriptionsCarryTheirEditorForExchange)
{
    const auto described = delegate();
    const Object data = instance(QStringLiteral("x"));
    // c becomes the fourth tweak of the target and matches the Float3 description of the delegate.
    const Object colour = addTweak(data, "DataTweakFloat3", "c", Primitive(Float3(1, 0, 0)));
    const QVariantMap c = tweakDescriptionToVariant(colour, described.get(), 0).toMap();
    EXPECT_EQ(c.value("widget"), "Color");
    EXPECT_EQ(c.value("dataType"), "Float3");
    EXPECT_EQ(c.value("linearMode"), true);
    EXPECT_EQ(c.value("label"), "Tint");
    EXPECT_EQ(c.value("identifier"), "c");
    // The description leaves out the current value, which tweakValueToVariant() gives separately.
    EXPECT_FALSE(c.contains("value"));
    // "widget" occurs twice: on the outer level as the editor's name "Color", and under
    // "properties" as the annotation wrote it, "color".
    EXPECT_EQ(c.value("properties").toMap().value("widget"), "color");

    const QVariantMap combo = tweakDescriptionToVariant(data.getObjectAt("tweaks", 1), described.get(), 0).toMap();
    EXPECT_EQ(combo.value("widget"), "Combobox");
    EXPECT_EQ(combo.value("group"), "G");
    // The entries are ordered by value, 0 before 3; in the annotation map the key "One" would come
    // before "Zero".
    EXPECT_EQ(jsonText(combo.value("enumValues")), R"([{"label":"Zero","value":0},{"label":"One","value":3}])");
    // Without description only the tweak's own members.
    EXPECT_EQ(jsonText(tweakDescriptionToVariant(colour, nullptr, 0)), R"({"identifier":"c"})");
}

TEST_F(ShaderVariantsTest, FlatteningKeepsTheFirstValueOfEachIdentifier)
{
    QVariantMap target;
    // Keys are walked in sorted order: a gives 1, b is opened and gives x = 2 and y = 3, and the
    // outer x = 1 comes too late.
    flattenTweakMaps(target, json(R"({"b": {"x": 2, "y": 3}, "a": 1, "x": 1})"));
    // The target is kept between calls, so x = 9 loses against the 2 already there, while the
    // nested w is added without its parent key z.
    flattenTweakMaps(target, json(R"({"x": 9, "z": {"w": 4}})"));
    // "b" sorts before "x", so its x is met first.
    EXPECT_EQ(jsonText(target).toStdString(), R"({"a":1,"w":4,"x":2,"y":3})");
    EXPECT_EQ(shaderDefinitionsFormat(), json(R"({"version": "1.0"})"));
}

} // namespace
} // namespace Qvx::ShaderTweaksTest
