// The paint document of a new project, its saves, its template form and the settings read back from them.

#include "PaintEditorTestSupport.h"
#include "archive/src/MemoryArchive.h"
#include "data/src/DataContext.h"
#include "data/src/HashVisitor.h"
#include "datautils/src/MaterialPresenter.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7applicationstate/src/ProjectDocumentErrors.h"
#include "painteditor/src/PaintDocument.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUndoStack>
#include <QUrl>

namespace Qvx::test {
namespace {

// The components are exponents of two, the same unit as the defaultTextureResolution setting: a
// setting of 12 is expected back here as (12, 12).
std::pair<int, int> log2Of(const Object& material)
{
    const PaintData::Int2 r = material.getPrimitive("resolutionLog2").int2Value();
    return { r[0], r[1] };
}

// Reads the channels of the material's default stack in stored order, so comparing two of these
// lists checks the order as well as the types.
std::vector<int> channelTypes(const Object& material)
{
    std::vector<int> types;
    const Object stack = MaterialPresenter(material).defaultStack();
    for (std::size_t i = 0; i < stack.arraySize("channels"); ++i)
        types.push_back(stack.getObjectAt("channels", int32_t(i)).getPrimitive("type").enumValue().value);
    return types;
}

// Turns a saved archive back into the map that openProject takes, which is how the tests reopen
// what they saved.
QMap<QString, QByteArray> entriesOf(const MemoryArchive& archive)
{
    QMap<QString, QByteArray> entries;
    // An entry that was not written is left out of the map, so the reopened project lacks it too
    // instead of holding empty data.
    for (const QString& name : { PaintDocument::DocumentEntry, PaintDocument::DefaultMaterialEntry })
        if (archive.exists(QUrl(name)))
            entries[name] = archive.data(name);
    return entries;
}

// The optional fields are the project settings, where nullopt means the project does not set them;
// the expected fields are what the new document must hold.
struct NewProjectCase
{
    const char* name;
    std::optional<int> resolution;
    std::optional<int> normalMapFormat;
    std::optional<int> tangentSpaceMode;
    int expectedLog2;
    int expectedSyscoord;
    int expectedTangentSpace;
};

void PrintTo(const NewProjectCase& c, std::ostream* out)
{
    *out << c.name;
}

class NewPaintDocument : public DocumentFixture, public ::testing::WithParamInterface<NewProjectCase>
{
};

TEST_P(NewPaintDocument, StartsFromTheProjectSettings)
{
    const NewProjectCase& c = GetParam();
    // The settings are in place before the document is constructed, because a new document takes
    // its starting values from them there.
    settings.defaultTextureResolution = c.resolution;
    settings.normalMapFormat = c.normalMapFormat;
    settings.tangentSpaceMode = c.tangentSpaceMode;
    openProject({});
    PaintDocument document(project.get());

    EXPECT_EQ(document.documentName(), QStringLiteral("Paint document"));
    const Object root = document.dataContext()->root();
    ASSERT_EQ(root.typeName(), "DataDocument");
    // The default material is kept apart from the root: a new document has one although its list
    // of materials is empty.
    EXPECT_EQ(root.arraySize("materials"), 0u);
    EXPECT_EQ(root.getPrimitive("normalMapSyscoord").enumValue().value, c.expectedSyscoord);
    EXPECT_EQ(root.getPrimitive("tangentSpaceMode").enumValue().value, c.expectedTangentSpace);
    // The settings are the project's starting point, not an edit.
    EXPECT_EQ(document.isModified(), 0);
    EXPECT_TRUE(K7AppState::instance()->undoStack()->isClean());
    EXPECT_TRUE(project->dataContexts().contains(document.dataContext()));

    const Object defaults = document.defaultMaterial();
    EXPECT_EQ(defaults.getPrimitive("sceneMaterialName").stringValue(), "default_material");
    EXPECT_EQ(log2Of(defaults), std::make_pair(c.expectedLog2, c.expectedLog2));
    EXPECT_TRUE(defaults.parent().isNull());

    // The returned material belongs to the document's context but has no parent; a caller who
    // wants it in the document must append it to "materials", as the save test does. The uid needs
    // more than 32 bits, so a truncated one would show up.
    const Object material = document.createMaterialFromDefault(0x1234567890ull, "Body");
    EXPECT_EQ(material.context(), document.dataContext());
    EXPECT_NE(material, defaults);
    EXPECT_TRUE(material.parent().isNull());
    EXPECT_EQ(material.getPrimitive("sceneMaterialUID").uint64Value(), 0x1234567890ull);
    EXPECT_EQ(material.getPrimitive("sceneMaterialName").stringValue(), "Body");
    EXPECT_EQ(log2Of(material), log2Of(defaults));
    EXPECT_EQ(channelTypes(material), channelTypes(defaults));
    // Without this, two empty channel lists would satisfy the comparison above.
    EXPECT_FALSE(channelTypes(material).empty());
}

// With nothing set, the expected resolution exponent is 10, that is 1024 pixels a side, and both
// conventions are 0. The other rows change one group of settings and expect the rest to keep these
// defaults.
INSTANTIATE_TEST_SUITE_P(Settings, NewPaintDocument,
    ::testing::Values(NewProjectCase { "Unset", std::nullopt, std::nullopt, std::nullopt, 10, 0, 0 },
        NewProjectCase { "Resolution", 12, std::nullopt, std::nullopt, 12, 0, 0 },
        NewProjectCase { "Conventions", std::nullopt, 1, 1, 10, 1, 1 }),
    [](const ::testing::TestParamInfo<NewProjectCase>& info) { return std::string(info.param.name); });

using PaintDocumentSave = DocumentFixture;

// Follows one document through save, callback, markSaved and reopening. Saving writes the entries
// but leaves the modified flag alone; markSaved clears it.
TEST_F(PaintDocumentSave, AFullSaveWritesBothEntriesAndReopensTheSameDocument)
{
    settings.defaultTextureResolution = 9;
    openProject({});
    PaintDocument document(project.get());
    Object root = document.dataContext()->root();
    root.appendObject("materials", document.createMaterialFromDefault(11, "Body"));
    root.appendObject("materials", document.createMaterialFromDefault(12, "Head"));

    MemoryArchive target(QStringLiteral("paint-save-target"));
    ASSERT_TRUE(target.mount());
    int calls = 0;
    // The callback runs once in a save, after both entries exist in the target, and receives the
    // target archive and the document's root. It captures locals by reference, so it may only run
    // while they live.
    document.setSaveCallback([&](AbstractArchive* archive, const Object& saved) {
        ++calls;
        EXPECT_EQ(archive, &target);
        EXPECT_EQ(saved, root);
        EXPECT_TRUE(target.exists(QUrl(PaintDocument::DocumentEntry)));
        EXPECT_TRUE(target.exists(QUrl(PaintDocument::DefaultMaterialEntry)));
    });
    // Gives markSaved a flag to clear; without it the check for 0 below would prove little.
    K7AppState::instance()->setModified();
    document.save(project->archive(), &target);
    EXPECT_EQ(calls, 1);
    // Still modified: a written file alone does not count as saved until markSaved accepts the
    // target.
    EXPECT_EQ(document.isModified(), 1);
    document.markSaved(&target);
    EXPECT_EQ(document.isModified(), 0);

    // An empty callable removes the callback.
    document.setSaveCallback({});
    MemoryArchive second(QStringLiteral("paint-save-second"));
    ASSERT_TRUE(second.mount());
    document.save(project->archive(), &second);
    EXPECT_EQ(calls, 1);

    // Both entries carry the same kind of header, so the default material has a version of its own
    // and can be read without the document.
    for (const QString& entry : { PaintDocument::DocumentEntry, PaintDocument::DefaultMaterialEntry }) {
        const QJsonObject read = QJsonDocument::fromJson(decodeStored(target.data(entry))).object();
        EXPECT_EQ(read.value(QStringLiteral("magic")).toDouble(), double(0x1B7C2FDD)) << entry.toStdString();
        EXPECT_EQ(read.value(QStringLiteral("format")).toInt(), 0);
        EXPECT_EQ(read.value(QStringLiteral("version")).toInt(), 51);
    }

    // Hash and entries are taken before openProject sets up the next project, so the comparison
    // below uses nothing of the reopened document.
    const uint64_t hash = contentHash(root, QStringList(), 0);
    const QMap<QString, QByteArray> saved = entriesOf(target);
    openProject(saved);
    PaintDocument reopened(project.get());
    EXPECT_EQ(contentHash(reopened.dataContext()->root(), QStringList(), 0), hash);
    EXPECT_EQ(reopened.dataContext()->root().arraySize("materials"), 2u);
    EXPECT_EQ(log2Of(reopened.defaultMaterial()), std::make_pair(9, 9));
    // Reading back our own output needs no migration and no repair, so nothing may be logged.
    EXPECT_TRUE(logged(QStringLiteral("Paint Document")).isEmpty());
}

// The project keeps plain pointers: a document that goes leaves it, so that no later save or clean reaches it.
TEST_F(PaintDocumentSave, ADeletedDocumentLeavesTheProject)
{
    openProject({});
    // Counted relative to this number, because the project may already have documents of its own.
    const int documents = project->documents().size();
    DataContext* context = nullptr;
    {
        // The constructor registers the document and its data context with the project; the end of
        // this block must undo both.
        PaintDocument document(project.get());
        context = document.dataContext();
        EXPECT_EQ(project->documents().size(), documents + 1);
        EXPECT_TRUE(project->dataContexts().contains(context));
    }
    EXPECT_EQ(project->documents().size(), documents);
    // The context is gone by now. The pointer is only compared with those in the list and must not
    // be dereferenced.
    EXPECT_FALSE(project->dataContexts().contains(context));
    project->clean();

    // The other order: the project goes first and the document outlives it.
    auto document = std::make_unique<PaintDocument>(project.get());
    // The document's destructor normally takes it out of the project, so it has to notice that the
    // project no longer exists.
    project.reset();
    document.reset();
}

TEST_F(PaintDocumentSave, ADocumentThatFailedToLoadIsNeverWritten)
{
    // Version 52 is too recent, so the load fails and leaves a null root.
    openProject({ { PaintDocument::DocumentEntry, codecHeader(52) + QByteArray::fromHex("12ff") } });
    PaintDocument document(project.get());
    ASSERT_TRUE(document.dataContext()->root().isNull());
    MemoryArchive target(QStringLiteral("paint-failed-load-target"));
    ASSERT_TRUE(target.mount());
    // Saving would replace the user's data with an empty document. The save throws before either
    // entry is created, which the two checks below confirm.
    EXPECT_THROW(document.save(project->archive(), &target), save_document_error);
    EXPECT_FALSE(target.exists(QUrl(PaintDocument::DocumentEntry)));
    EXPECT_FALSE(target.exists(QUrl(PaintDocument::DefaultMaterialEntry)));
}

TEST_F(PaintDocumentSave, AnUnreadableDefaultMaterialIsMadeAgain)
{
    // Only the default material is stored and unreadable. Unlike a failed document this is
    // recoverable: the error is logged and a new default is made with the usual exponent of 10.
    openProject({ { PaintDocument::DefaultMaterialEntry, QByteArray("not a material") } });
    PaintDocument document(project.get());
    EXPECT_EQ(logged(QStringLiteral("Paint Document")), QStringList { "E Could not load the default material" });
    EXPECT_EQ(document.defaultMaterial().getPrimitive("sceneMaterialName").stringValue(), "default_material");
    EXPECT_EQ(log2Of(document.defaultMaterial()), std::make_pair(10, 10));
    EXPECT_TRUE(document.createMaterialFromDefault(3, "Body").isValid());
}

TEST_F(PaintDocumentSave, AnEntryThatCannotBeCreatedFailsTheSave)
{
    // Each entry is refused in turn, with a new project each time, so a failure of the second
    // entry is covered even though the first one can be written.
    for (const QString& entry : { PaintDocument::DocumentEntry, PaintDocument::DefaultMaterialEntry }) {
        openProject({});
        PaintDocument document(project.get());
        const std::unique_ptr<AbstractArchive> target = makeMemoryArchive({}, { entry });
        // A plain try block, because the message is checked too: it must name the entry that could
        // not be created.
        try {
            document.save(project->archive(), target.get());
            ADD_FAILURE() << "saved without " << entry.toStdString();
        } catch (const save_document_error& error) {
            EXPECT_EQ(
                QString::fromUtf8(error.what()), QStringLiteral("Failed to create document file '%1'").arg(entry));
        }
        // A target with only one of the entries, or none, must not be accepted as the saved file.
        EXPECT_THROW(document.markSaved(target.get()), relocate_document_error);
    }
}

TEST_F(PaintDocumentSave, MarkingSavedNeedsBothEntries)
{
    openProject({});
    PaintDocument document(project.get());
    K7AppState::instance()->setModified();
    // Only the document entry is present. Its content is not a real document, yet the case is
    // about the missing default material.
    const std::unique_ptr<AbstractArchive> partial
        = makeMemoryArchive({ { PaintDocument::DocumentEntry, QByteArray("x") } });
    EXPECT_THROW(document.markSaved(partial.get()), relocate_document_error);
    // The throw comes before the flag is cleared, so the user's changes still count as unsaved.
    EXPECT_EQ(document.isModified(), 1);
}

// A template has no texture sets of its own: the edited one becomes its default material, so
// projects made from it start with that resolution, shader, padding and channels.
TEST_F(PaintDocumentSave, ATemplateKeepsTheEditedTextureSetsChannelsAndTheConventions)
{
    settings.normalMapFormat = 1;
    settings.tangentSpaceMode = 1;
    openProject({});
    PaintDocument document(project.get());
    Object root = document.dataContext()->root();
    Object edited = document.createMaterialFromDefault(5, "Body");
    root.appendObject("materials", edited);
    // This value and the next ones differ from those of a new default material, for example 11
    // against 10, so finding them in the template shows that they came from the edited set.
    edited.setPrimitive("resolutionLog2", PaintData::Int2(11, 11));
    edited.setPrimitive("shaderId", uint64_t(3));
    edited.setPrimitive("paddingMode", PaintData::EnumBase { 1 });
    Object stack = MaterialPresenter(edited).defaultStack();
    // Removing at index 0 moves the others down, so the last three channels remain.
    while (stack.arraySize("channels") > 3)
        stack.removeAt("channels", 0);
    // Taken before the save, as the list that the template's default material must reproduce.
    const std::vector<int> editedTypes = channelTypes(edited);
    edited.getObject("normalMapBitmap")
        .setPrimitive("urlToBitmapRes", PaintData::ByteArray("resource://project/n.png"));
    // The document's own default material gets a bitmap as well. Both point into this project, so
    // neither may turn up in the template.
    document.defaultMaterial()
        .getObject("normalMapBitmap")
        .setPrimitive("urlToBitmapRes", PaintData::ByteArray("resource://project/default-normal.png"));
    int calls = 0;
    document.setSaveCallback([&calls](AbstractArchive*, const Object&) { ++calls; });

    MemoryArchive target(QStringLiteral("paint-template-target"));
    ASSERT_TRUE(target.mount());
    document.saveAsTemplate(&target, nullptr, edited);
    // The save callback belongs to full saves; writing a template must not call it.
    EXPECT_EQ(calls, 0);

    ProjectSettings read;
    // Reads the settings straight from the archive, without a PaintDocument or an open project.
    PaintDocument::loadProjectSettings(target, &read);
    EXPECT_EQ(read.defaultTextureResolution, 11);
    EXPECT_EQ(read.normalMapFormat, 1);
    EXPECT_EQ(read.tangentSpaceMode, 1);

    // The settings are cleared first, so the values checked below can only come from the
    // template's entries.
    settings = ProjectSettings();
    openProject(entriesOf(target));
    PaintDocument fromTemplate(project.get());
    const Object templateRoot = fromTemplate.dataContext()->root();
    EXPECT_EQ(templateRoot.arraySize("materials"), 0u);
    EXPECT_EQ(templateRoot.getPrimitive("normalMapSyscoord").enumValue().value, 1);
    EXPECT_EQ(templateRoot.getPrimitive("tangentSpaceMode").enumValue().value, 1);
    const Object defaults = fromTemplate.defaultMaterial();
    // The edited set was called "Body"; as a default material it gets the default name back.
    EXPECT_EQ(defaults.getPrimitive("sceneMaterialName").stringValue(), "default_material");
    EXPECT_EQ(log2Of(defaults), std::make_pair(11, 11));
    EXPECT_EQ(defaults.getPrimitive("shaderId").uint64Value(), 3u);
    EXPECT_EQ(defaults.getPrimitive("paddingMode").enumValue().value, 1);
    EXPECT_EQ(defaults.arraySize("stacks"), 1u);
    EXPECT_EQ(channelTypes(defaults), editedTypes);
    EXPECT_EQ(defaults.getObject("normalMapBitmap").getPrimitive("urlToBitmapRes").stringValue(), "");
}

TEST_F(PaintDocumentSave, SettingsOfAFileWithoutPaintEntriesStayAsTheyWere)
{
    MemoryArchive empty(QStringLiteral("paint-settings-empty"));
    ASSERT_TRUE(empty.mount());
    ProjectSettings read;
    // 8 is neither the usual 10 nor unset, so the check below tells an untouched value from one
    // that was reset or filled in.
    read.defaultTextureResolution = 8;
    PaintDocument::loadProjectSettings(empty, &read);
    EXPECT_EQ(read.defaultTextureResolution, 8);
    EXPECT_FALSE(read.normalMapFormat);
    EXPECT_FALSE(read.tangentSpaceMode);
}

} // namespace
} // namespace Qvx::test
