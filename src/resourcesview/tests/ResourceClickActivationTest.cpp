// A click on a resource applied to the edited tool of a small document: for each kind and usage of resource,
// each kind of edited tool and a target in a mask or not, the undo text it leaves, the tool's sources after it,
// and "Edit > Undo" bringing the document back; with no edited tool nothing changes.

#include "resourcesview/src/ResourceClickActivation.h"

#include "archive/src/FileSystemArchive.h"
#include "data/src/DataTypeRegistry.h"
#include "datautils/tests/ToolDocument.h"
#include "k7applicationstate/src/K7AppState.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceImage.h"
#include "resources/src/ResourceTavrel.h"
#include "resources/src/ResourceTavrelPackage.h"
#include "resources/src/ResourcesManager.h"
#include "resources/tests/TavrelTestSupport.h"
#include "toolpreset/src/ResourcePreset.h"

#include <QTemporaryDir>
#include <QUndoStack>
#include <functional>
#include <gtest/gtest.h>

namespace Qvx {
namespace {

using A = AbstractResource;

// Shared setup: a document with a paint tool in layer 1 and a fill in the mask of layer 0, plus
// one resource for each click path. The constructor uses EXPECT, which does not stop it, so a
// failed package load leaves material and maskMaterial null and a test that needs them must assert
// on them first.
struct ClickActivationTest : ::testing::Test
{
    ClickActivationTest()
    {
        DataTypeRegistry::registerClass<PaintData::DataObjectBase>();
        registerToolPresetClasses();
        // The application state is a singleton, so it is reset here and again in the destructor;
        // otherwise an edited tool or undo step of one test would be seen by the next.
        K7AppState::resetInstance();
        EXPECT_TRUE(folder.mount());
        shelf = registry.createContext(QStringLiteral("shelf"), &folder);

        // The second layer paints, the first has a mask holding a fill.
        Object paint = doc.brushTool("DataActionPaint", "DataEmitterStroke");
        // The paint tool starts with one uniform alpha source. A click that leaves a single bitmap
        // in this list has therefore replaced the source, not added to it.
        paint.appendObject("sourceTransparent", doc.uniform(0));
        // paintInLayer() reads this tool back at index 1 of the layer's items, so the append must
        // stay the only one made to this layer.
        doc.layer(1).getObject("actions").appendObject("items", paint);
        Object mask = doc.context.createObject("DataStackActions");
        doc.layer(0).setObject("maskActions", mask);
        doc.append(mask, "items", "DataActionFill");
        K7AppState::instance()->setDocument(doc.document);
        K7AppState::instance()->setEditedStack(doc.stack);

        alpha = image("alpha.png", A::MASK);
        texture = image("texture.png", A::TEXTURE);
        ResourcesTest::GraphSpec wood;
        wood.packageUrl = "pkg://wood";
        wood.label = "Wood";
        ResourcesTest::GraphSpec grunge;
        grunge.packageUrl = "pkg://grunge";
        grunge.label = "Grunge";
        // The package is written below dir, the directory that folder is mounted on, which is why
        // "/p.tvar" can name it in the next step.
        EXPECT_TRUE(ResourcesTest::writeFile(dir.filePath(QStringLiteral("p.tvar")),
            ResourcesTest::packageWith(ResourcesTest::descriptionXml({ wood, grunge }))));
        package = ResourceTavrelPackage::create(QStringLiteral("p"), QUrl(QStringLiteral("/p.tvar")), shelf, "v1");
        EXPECT_TRUE(package);
        if (package) {
            const std::vector<LockedRef<ResourceTavrel>> graphs = package->graphs();
            EXPECT_EQ(graphs.size(), 2u);
            // Indexing is guarded because the size check above only records a failure. The order
            // of the specs matters: graphs[0] is wood and graphs[1] is grunge.
            if (graphs.size() == 2) {
                material = graphs[0].get();
                maskMaterial = graphs[1].get();
            }
        }
        if (material && maskMaterial) {
            // The usages steer the click: the plain material goes to a fill's "sources", while the
            // one that is also a mask can serve as the alpha of a paint tool.
            material->setUsage(A::MATERIAL);
            maskMaterial->setUsage(A::Usages(A::MATERIAL | A::MASK));
        }

        // A material preset of a red paint tool, and a whole eraser.
        Object red = doc.brushTool("DataActionPaint", "DataEmitterStroke");
        Object colour = doc.context.createObject("DataSourceUniform");
        colour.setPrimitive("channelTypes", Primitive(uint32_t(0x1)));
        // Pure red makes the grey conversion for masks visible: the red weight of the usual luma
        // formula is 0.299, so 1,0,0 becomes 0.299,0.299,0.299.
        colour.setPrimitive("color", Primitive(PaintData::Float3(1.f, 0.f, 0.f)));
        red.appendObject("sourceColor", colour);
        // The preset kind decides what a click does with the stored tool: a MaterialPreset hands
        // over its sources only, a ToolPreset takes the place of the edited tool.
        materialPreset = std::make_unique<ResourcePreset>(QStringLiteral("red"), red, MaterialPreset, shelf);
        toolPreset = std::make_unique<ResourcePreset>(
            QStringLiteral("eraser"), doc.brushTool("DataActionEraser", "DataEmitterStroke"), ToolPreset, shelf);
    }
    ~ClickActivationTest() override
    {
        // The state is reset first, while the document, the stack and the resources it may refer
        // to still exist; the members are destroyed only after this body.
        K7AppState::resetInstance();
        images.clear();
    }

    // The vector holds unique pointers, so the raw pointer returned stays valid when later images
    // make the vector grow.
    ResourceImage* image(const char* name, A::Usage usage)
    {
        images.push_back(std::make_unique<ResourceImage>(QString::fromLatin1(name), QUrl(), shelf, "1"));
        images.back()->setUsage(usage);
        return images.back().get();
    }
    Object paintInLayer() const { return doc.layer(1).getObject("actions").getObjectAt("items", 1); }
    Object fillInMask() const { return doc.layer(0).getObject("maskActions").getObjectAt("items", 0); }

    // Each source of the member: its class, the resource it shows and the channels it fills.
    static QStringList sources(const Object& tool, const std::string& member)
    {
        QStringList out;
        for (auto [it, end] = tool.objects(member); it != end; ++it) {
            const Object& source = *it;
            QString text = QString::fromStdString(source.typeName());
            if (source.typeName() == "DataSourceBitmap")
                text += ' ' + QString::fromStdString(source.getObject("bitmap").getByteArray("urlToBitmapRes"));
            if (source.typeName() == "DataSourceProcedural") {
                text += ' ' + QString::fromStdString(source.getObject("procedural").getByteArray("urlToTvsRes"));
                text += QStringLiteral(" mode %1").arg(source.getIntValue("mode"));
            }
            if (source.typeName() == "DataSourceUniform") {
                const PaintData::Float3 c = source.getFloat3Member("color");
                text += QStringLiteral(" %1,%2,%3").arg(double(c.x())).arg(double(c.y())).arg(double(c.z()));
            }
            // The mask is printed in base 16, so a source with all 32 bits set reads "ch
            // ffffffff".
            text += QStringLiteral(" ch %1").arg(source.getIntegerMember("channelTypes"), 0, 16);
            out << text;
        }
        return out;
    }

    // Declared before folder, whose initializer calls dir.path(); members are initialized in
    // declaration order.
    QTemporaryDir dir;
    ResourcesManager_ registry;
    FileSystemArchive folder { QUrl::fromLocalFile(dir.path()), AbstractArchive::ReadWrite };
    ResourceContext* shelf = nullptr;
    DataUtilsTest::ToolDocument doc;
    std::vector<std::unique_ptr<ResourceImage>> images;
    ResourceImage* alpha = nullptr;
    ResourceImage* texture = nullptr;
    Owner<ResourceTavrelPackage> package;
    ResourceTavrel* material = nullptr;
    ResourceTavrel* maskMaterial = nullptr;
    std::unique_ptr<ResourcePreset> materialPreset;
    std::unique_ptr<ResourcePreset> toolPreset;
};

TEST_F(ClickActivationTest, EachKindOnEachToolIsOneUndoStepOrNothing)
{
    ASSERT_TRUE(material && maskMaterial);
    enum Tool
    {
        Paint,
        Fill,
        MaskFill,
    };
    // Each resource is fetched through a function returning A*, so that images, procedurals and
    // presets, held by pointers of different types, fit one table.
    const struct Row
    {
        const char* name;
        std::function<A*()> resource;
        Tool tool;
        const char* undoText; // null: nothing changes
        const char* member;
        QStringList after;
    } rows[] = {
        { "a texture", [&] { return texture; }, Paint, nullptr, "sourceTransparent", {} },
        { "an alpha on a paint tool", [&] { return alpha; }, Paint, "Restore alpha", "sourceTransparent",
            { "DataSourceBitmap resource://shelf/alpha.png?version=1 ch ffffffff" } },
        { "an alpha on a fill", [&] { return alpha; }, Fill, nullptr, "sources", {} },
        { "a mask procedural", [&] { return maskMaterial; }, Paint, "Restore alpha", "sourceTransparent",
            { "DataSourceProcedural resource://shelf/p%2Fgrunge?version=v1 mode 0 ch ffffffff" } },
        { "a procedural material", [&] { return material; }, Fill, "Restore material", "sources",
            { "DataSourceProcedural resource://shelf/p%2Fwood?version=v1 mode 1 ch 1" } },
        { "a material preset", [&] { return materialPreset.get(); }, Fill, "Restore material", "sources",
            { "DataSourceUniform 1,0,0 ch 1" } },
        { "a material preset in a mask", [&] { return materialPreset.get(); }, MaskFill, "Restore material", "sources",
            { "DataSourceUniform 0.299,0.299,0.299 ch 1" } },
    };
    QUndoStack* undo = K7AppState::instance()->undoStack();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The tool is looked up again for each row. For the paint tool, two parents up is layer 1:
        // first the stack that holds it, then the layer.
        const Object tool = row.tool == Paint ? paintInLayer() : row.tool == Fill ? doc.fill(2) : fillInMask();
        K7AppState::instance()->setEditionTarget(
            row.tool == MaskFill ? doc.layer(0).getObject("maskActions") : tool.parent().parent());
        K7AppState::instance()->setEditedAction(tool);
        // Emptying the history here makes the count of 1 below mean this row's click alone.
        undo->clear();
        // The hash stands for the whole document, so a change outside the compared source list is
        // noticed too.
        const uint64_t before = doc.document.hash({}, 0);
        const QStringList sourcesBefore = sources(tool, row.member);

        ResourceClickActivation::activate(row.resource());

        if (!row.undoText) {
            EXPECT_EQ(undo->count(), 0);
            EXPECT_EQ(doc.document.hash({}, 0), before);
            continue;
        }
        ASSERT_EQ(undo->count(), 1);
        EXPECT_EQ(undo->text(0), QString::fromLatin1(row.undoText));
        EXPECT_EQ(sources(tool, row.member), row.after);
        undo->undo();
        EXPECT_EQ(doc.document.hash({}, 0), before) << "Edit > Undo";
        EXPECT_EQ(sources(tool, row.member), sourcesBefore);
    }
}

TEST_F(ClickActivationTest, WithoutAnEditedToolNothingChanges)
{
    // The constructor sets a document and a stack; the null object makes the lack of an edited
    // tool explicit.
    K7AppState::instance()->setEditedAction(Object());
    const uint64_t before = doc.document.hash({}, 0);
    // The list ends with a null resource, so a click that carries nothing must be harmless as
    // well.
    for (A* resource : std::initializer_list<A*> {
             alpha, texture, material, maskMaterial, materialPreset.get(), toolPreset.get(), nullptr }) {
        ResourceClickActivation::activate(resource);
    }
    EXPECT_EQ(K7AppState::instance()->undoStack()->count(), 0);
    EXPECT_EQ(doc.document.hash({}, 0), before);
    EXPECT_TRUE(K7AppState::instance()->editedAction().isNull());
}

TEST_F(ClickActivationTest, AWholeToolPresetReplacesTheEditedToolUnlessItIsTheTarget)
{
    const Object paint = paintInLayer();
    // The target is the layer around the tool and not the tool itself, which is what lets the
    // preset replace it.
    K7AppState::instance()->setEditionTarget(doc.layer(1));
    K7AppState::instance()->setEditedAction(paint);
    ResourceClickActivation::activate(toolPreset.get());
    const Object edited = K7AppState::instance()->editedAction();
    ASSERT_TRUE(edited.isValid());
    EXPECT_EQ(edited.typeName(), "DataActionEraser");
    // The new tool has to live in the document's own context, not in one belonging to the preset.
    EXPECT_EQ(edited.context(), &doc.context);
    EXPECT_EQ(K7AppState::instance()->undoStack()->count(), 0) << "a new tool, outside the history";

    // Editing the fill itself: the fill stays.
    const Object fill = doc.fill(2);
    // The fill becomes edited tool and target at once, so the same click must now leave it in
    // place.
    K7AppState::instance()->setEditedActionAndTarget(fill);
    ResourceClickActivation::activate(toolPreset.get());
    EXPECT_EQ(K7AppState::instance()->editedAction(), fill);
}

} // namespace
} // namespace Qvx
