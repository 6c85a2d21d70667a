/*
 * Drives the project's embedded resources, images and shaders, through opening, saving, cleaning
 * and reopening, with a refused entry and with damaged ones. A test works on a project file in the
 * fixture's temporary directory, imports resources through the project and saves through the core
 * application. The result is then judged from outside by inspecting the container, or by loading
 * the file again. Before a file is reopened the blob documents are cleared and the project is
 * closed, in that order. Where content must be shown to come from the project file, the folder
 * archive that holds the originals is dropped as well.
 */
#include "k7applicationstate/src/ResourcesDoc.h"

#include "ProjectTestSupport.h"
#include "archive/src/FileSystemArchive.h"
#include "archive/src/Hdf5Archive.h"
#include "archive/src/MemoryArchive.h"
#include "data/src/DataContext.h"
#include "k7applicationstate/src/ProjectFileNames.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "resources/src/ResourceImage.h"
#include "resources/src/ResourceOwnership.h"
#include "shaders/src/ResourceShader.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonObject>
#include <QRegularExpression>

namespace Qvx::test {
namespace {

using App = K7CoreApplication_;

class ResourcesDocTest : public CoreFixture
{
public:
    // The red channel is 20 times the length of the name, so "kept" gives 80 and "dropped" gives
    // 140. Two names of equal length would give identical pictures, which matters because entries
    // in the container are named by a resource's version.
    Owner<AbstractResource> image(const QString& name)
    {
        // The archive is mounted on first use and then shared by later calls. It covers the whole
        // temporary directory, so a picture written after the mount is still found under it.
        if (!folder) {
            folder
                = std::make_unique<FileSystemArchive>(QUrl::fromLocalFile(dir.path() + "/"), AbstractArchive::ReadOnly);
            EXPECT_TRUE(folder->mount());
        }
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(qRgb(name.size() * 20, 40, 90));
        EXPECT_TRUE(picture.save(path(name + ".png")));
        return ownResource<AbstractResource>(
            ResourceImage::createFromUrl(name, QUrl::fromLocalFile(path(name + ".png")), project()->resourceContext()));
    }
    // Being a member of the derived class, this is destroyed before the fixture's temporary
    // directory. A test resets it to cut resources off from their source files.
    std::unique_ptr<FileSystemArchive> folder;
};

TEST_F(ResourcesDocTest, AnOlderFileWithoutATableOpensAndSavesIncrementally)
{
    const QString file = path("old.tlp");
    {
        // The file is written by hand with a single blob entry, so it has no resources table. The
        // inner scope closes the archive before loadProject opens the same file.
        Hdf5Archive archive(QUrl::fromLocalFile(file), AbstractArchive::ReadWrite);
        ASSERT_TRUE(archive.mount());
        ProjectEntry entry = IProjectDocument::createEntry(&archive, "blobs/entry0.bin");
        entry->write(BlobDocument::content("blobs/entry0.bin", 4, 300));
        entry.commit();
    }
    ASSERT_TRUE(core()->loadProject(file));
    EXPECT_TRUE(project()->resourcesDocument()->resources().isEmpty());
    EXPECT_EQ(project()->resourcesDocument()->isModified(), IProjectDocument::NotModified);
    addDocuments(1, 300);
    // A new BlobDocument starts at generation 0, so 4 can only have been read from the file.
    EXPECT_EQ(documents[0]->generation, 4);
    // Moving the generation from 4 to 5 gives the document something to save, and finding 5 in the
    // container afterwards proves that the incremental save wrote it.
    ++documents[0]->generation;
    // loadProject does not go through makeSavedProject, which leaves its project locked, so the
    // lock is taken here before saving.
    ASSERT_TRUE(core()->doAction(App::LOCK_PROJECT));
    EXPECT_TRUE(core()->saveProject(QString(), 0)) << "no table and nothing embedded is no error";
    EXPECT_EQ(BlobDocument::generationOf(
                  readContainer(file, { "blobs/entry0.bin" }).value("blobs/entry0.bin"), "blobs/entry0.bin"),
        5);
}

TEST_F(ResourcesDocTest, EmbeddedImagesTravelWithTheFileAndCleaningDropsThem)
{
    const QString file = path("p.tlp");
    makeSavedProject(file, 1, 100);
    project()->importResource(image("kept"));
    project()->importResource(image("dropped"));
    EXPECT_EQ(project()->resourcesDocument()->isModified(), IProjectDocument::Modified);
    ASSERT_TRUE(core()->saveProject(QString()));
    EXPECT_EQ(project()->resourcesDocument()->isModified(), IProjectDocument::NotModified);
    const QList<AbstractResource*> held = project()->resourcesDocument()->resources();
    ASSERT_EQ(held.size(), 2);
    // The versions are copied now because the resource pointers are not used again once the
    // project has been cleaned.
    const QByteArray keptVersion = held[0]->version();
    const QByteArray droppedVersion = held[1]->version();
    const QJsonObject saved = inspectContainer(file).value("datasets").toObject();
    EXPECT_TRUE(saved.contains("resources/" + QString::fromLatin1(keptVersion)));
    EXPECT_TRUE(saved.contains("resources/" + QString::fromLatin1(droppedVersion)));

    // Nothing references them: cleaning marks both, and the next save is a full one without them.
    PaintData::registerPaintDataClasses();
    // The paint data classes are registered before the root object is created by class name. The
    // project receives the address of this local context, which stays alive until after the
    // project is closed further down.
    DataContext context;
    context.setRoot(context.createObject("DataDocument"));
    project()->registerDataContext(&context);
    project()->clean();
    // Cleaning asks for a full save by itself. The save below passes mode 0, the incremental one,
    // and the entries must still go; a successful save then clears the request.
    EXPECT_TRUE(project()->forceFullSave());
    ASSERT_TRUE(core()->saveProject(QString(), 0));
    EXPECT_FALSE(project()->forceFullSave());
    const QJsonObject cleaned = inspectContainer(file).value("datasets").toObject();
    // Only one of the two entries is checked here. That both are gone from the table follows from
    // the empty resource list after the file is loaded again.
    EXPECT_FALSE(cleaned.contains("resources/" + QString::fromLatin1(droppedVersion)));
    EXPECT_TRUE(cleaned.contains("resources.toc"));
    // Blob documents keep a plain pointer to their project, so they are destroyed while it still
    // exists.
    documents.clear();
    core()->doAction(App::CLOSE_PROJECT);

    ASSERT_TRUE(core()->loadProject(file));
    EXPECT_TRUE(project()->resourcesDocument()->resources().isEmpty()) << "the table lists nothing any more";
}

TEST_F(ResourcesDocTest, ReopenedProjectsTakeTheirImagesBack)
{
    const QString file = path("p.tlp");
    makeSavedProject(file, 1, 100);
    project()->importResource(image("albedo"));
    // The version is kept by value because closing the project ends the use of this resource, and
    // the restored one is compared with it.
    const QByteArray version = project()->resourcesDocument()->resources().value(0)->version();
    ASSERT_TRUE(core()->saveProject(QString()));
    documents.clear();
    core()->doAction(App::CLOSE_PROJECT);
    folder.reset(); // the image's own file is out of reach now

    ASSERT_TRUE(core()->loadProject(file));
    const QList<AbstractResource*> held = project()->resourcesDocument()->resources();
    ASSERT_EQ(held.size(), 1);
    EXPECT_NE(qobject_cast<ResourceImage*>(held[0]), nullptr);
    EXPECT_EQ(held[0]->version(), version);
    EXPECT_EQ(held[0]->context(), project()->resourceContext());
    // The content is loaded under the write lock, which is released after the check. The expected
    // size is that of the 4 by 4 picture written by image().
    ASSERT_TRUE(held[0]->tryLockForWrite());
    held[0]->load();
    EXPECT_EQ(static_cast<ResourceImage*>(held[0])->surfaceSize(), QSize(4, 4)) << "read from the project file";
    held[0]->unlock();
}

// An image entry the container refuses fails the save before the old file is touched, although the image's
// writer hands its device back without a word; once the fault is gone the same save stores it.
TEST_F(ResourcesDocTest, ARefusedImageEntryFailsTheSaveAndKeepsTheOldFile)
{
    const QString file = path("p.tlp");
    makeSavedProject(file, 1, 100);
    project()->importResource(image("albedo"));
    // The entry's name is known before anything is saved, since it is built from the version. This
    // lets the fault be aimed at this one entry while the others are written normally.
    const QString entry = "resources/" + QString::fromLatin1(project()->resourcesDocument()->resources()[0]->version());
    const auto fileBytes = [&file] {
        QFile read(file);
        return read.open(QIODevice::ReadOnly) ? read.readAll() : QByteArray();
    };
    const QByteArray before = fileBytes();
    const QJsonObject inspectedBefore = inspectContainer(file);

    // Mode 0 saves incrementally and mode 1 writes the whole file; both must fail without a trace.
    // The fault is removed right after the call, so it cannot reach a later save.
    for (int mode : { 0, 1 }) {
        SCOPED_TRACE(mode);
        detail::injectHdf5Fault(detail::Hdf5Fault::LinkNewEntry, entry);
        const bool saved = core()->saveProject(QString(), mode);
        detail::injectHdf5Fault(detail::Hdf5Fault::None);
        EXPECT_FALSE(saved);
        // Each call returns only what was logged since the one before, so the second mode has to
        // produce its own failure message.
        const QStringList lines = logged("Project");
        EXPECT_TRUE(lines.contains(QStringLiteral("Failed to save project to '%1'").arg(file)))
            << lines.join('\n').toStdString();
        EXPECT_TRUE(fileBytes() == before) << "the old file is the project's file, byte for byte";
        EXPECT_EQ(inspectContainer(file), inspectedBefore);
        EXPECT_NE(project()->archive(), nullptr);
        EXPECT_TRUE(project()->hasFile());
        EXPECT_EQ(project()->filePath(), file);
        EXPECT_TRUE(QFile::exists(ProjectFileNames::lockFilePath(file)));
        EXPECT_EQ(project()->resourcesDocument()->isModified(), IProjectDocument::Modified) << "still to be saved";
    }
    // makeSavedProject saved the file before the image was imported, so the entry can only come
    // from the successful save below.
    EXPECT_FALSE(inspectedBefore.value("datasets").toObject().contains(entry));

    ASSERT_TRUE(core()->saveProject(QString()));
    const QJsonObject saved = inspectContainer(file).value("datasets").toObject();
    EXPECT_TRUE(saved.value(entry).toObject().value("checksum_ok").toBool()) << entry.toStdString();
    EXPECT_EQ(project()->resourcesDocument()->isModified(), IProjectDocument::NotModified);
}

// A byte flipped in each entry of a saved project, one at a time. The resources table is required: the project is
// refused, naming it. Any other entry opens the project read only, naming it in the log: no save writes the
// damaged file, and every file saved from it keeps that entry failing its checksum, as an outside reader sees,
// while its other entries hold. The project then stays read only on the file it was saved to.
TEST_F(ResourcesDocTest, ADamagedEntryIsNeverLaunderedBySave)
{
    const QString file = path("p.tlp");
    // Two documents are saved so that blobs/entry0.bin can be damaged while blobs/entry1.bin
    // serves as an intact neighbour.
    makeSavedProject(file, 2, 3000);
    project()->importResource(image("albedo"));
    ASSERT_TRUE(core()->saveProject(QString()));
    documents.clear();
    core()->doAction(App::CLOSE_PROJECT);
    folder.reset();
    const QJsonObject saved = inspectContainer(file).value("datasets").toObject();
    QStringList kinds; // one entry of each kind the file holds: documents, the table, resources, meta data
    // An empty entry has no byte to flip and is left out. The second document is left out too, as
    // it is of the same kind as the first.
    for (const QString& entry : saved.keys())
        if (saved.value(entry).toObject().value("size").toInt() > 0 && !entry.startsWith("blobs/entry1"))
            kinds << entry;
    // The loop below covers whatever was collected, so this makes sure that a document, the table
    // and a resource are among it.
    ASSERT_EQ(kinds.filter(QRegularExpression("^(blobs/entry0.bin|resources.toc|resources/[^/]+)$")).size(), 3)
        << kinds.join(',').toStdString();
    // Offsets into the raw file let a byte be changed behind the container library's back, so the
    // stored checksum is not brought up to date with it.
    const QMap<QString, qint64> offsets = datasetOffsets(file);
    const QMap<QString, QByteArray> intact = readContainer(file, kinds);
    const auto checksumOk = [](const QString& container, const QString& entry) {
        return inspectContainer(container).value("datasets").toObject().value(entry).toObject().value("checksum_ok");
    };
    const auto bytesOf = [](const QString& name) {
        QFile read(name);
        return read.open(QIODevice::ReadOnly) ? read.readAll() : QByteArray();
    };

    for (const QString& entry : kinds) {
        SCOPED_TRACE(entry.toStdString());
        const QString damaged = path("damaged.tlp");
        // Files of the previous round are removed, so no check can pass on a stale one.
        for (const QString& name : { damaged, path("saved-as.tlp"), path("copy.tlp") })
            QFile::remove(name);
        QByteArray bytes = bytesOf(file);
        // The middle byte of the entry is hit: with 3000 bytes stored, that is the entry's offset
        // plus 1500. Each round starts again from the intact file, so only one entry is damaged at
        // a time.
        const qint64 at = offsets.value(entry) + saved.value(entry).toObject().value("size").toInt() / 2;
        // The exclusive or flips a single bit, so the byte differs from the old one whatever its
        // value was.
        bytes[int(at)] = char(bytes[int(at)] ^ 0x08);
        {
            QFile write(damaged);
            ASSERT_TRUE(write.open(QIODevice::WriteOnly));
            write.write(bytes);
        }
        // The result is dropped on purpose: messages of earlier steps must not be mistaken for
        // those of the load below.
        logged(QString());
        const bool required = entry == ResourcesDoc::entryName();
        ASSERT_EQ(core()->loadProject(damaged), !required);
        const QStringList errors = logged("Project");
        if (required) {
            EXPECT_EQ(core()->state(), App::PROJECT_CLOSED);
            EXPECT_EQ(core()->openFailure(), QStringLiteral("'%1' is damaged").arg(entry));
            EXPECT_TRUE(
                errors.contains(QStringLiteral("The project '%1' is damaged and was not opened: '%2' cannot be read.")
                                    .arg(damaged, entry)))
                << errors.join('\n').toStdString();
        } else {
            EXPECT_TRUE(errors.contains(
                QStringLiteral("The project '%1' is damaged: '%2' cannot be read. It is opened read only.")
                    .arg(damaged, entry)))
                << errors.join('\n').toStdString();
            EXPECT_EQ(project()->damagedEntries(), QStringList({ entry }));
            // The project is open but does not own a file, and no lock file is made for the
            // damaged one.
            EXPECT_FALSE(project()->hasFile());
            EXPECT_FALSE(QFile::exists(ProjectFileNames::lockFilePath(damaged)));
            addDocuments(2, 3000);
            // The first document now has new bytes to save. When its own entry is the damaged one,
            // this checks that fresh content does not quietly replace the damage.
            ++documents[0]->generation;
            ASSERT_TRUE(core()->doAction(App::LOCK_PROJECT));
            // Naming the damaged file explicitly is refused just like the empty path, which stands
            // for the project's current file.
            for (int mode : { 0, 1 }) {
                EXPECT_FALSE(core()->saveProject(QString(), mode));
                EXPECT_FALSE(core()->saveProject(damaged, mode));
                EXPECT_TRUE(project()->lastSaveError().contains(QStringLiteral("'%1' cannot be read").arg(entry)))
                    << project()->lastSaveError().toStdString();
            }
            EXPECT_FALSE(core()->saveProjectToArchive(std::make_unique<MemoryArchive>("elsewhere")));
            // The copy is written incrementally and the other file in full, so both ways of
            // writing are covered. The copy comes first because saveProject then moves the project
            // over to saved-as.tlp.
            ASSERT_TRUE(core()->saveProjectCopy(path("copy.tlp"), 0));
            ASSERT_TRUE(core()->saveProject(path("saved-as.tlp"), 1));
            for (const QString& written : { path("copy.tlp"), path("saved-as.tlp") }) {
                SCOPED_TRACE(written.toStdString());
                const QJsonObject datasets = inspectContainer(written).value("datasets").toObject();
                ASSERT_TRUE(datasets.contains(entry)) << datasets.keys().join(',').toStdString();
                // Only the undamaged bytes hold their checksum: an image decoded and encoded again may give them.
                if (datasets.value(entry).toObject().value("checksum_ok").toBool()) {
                    EXPECT_TRUE(readContainer(written, { entry }).value(entry) == intact.value(entry));
                }
                // The damage must not spread: every other entry of both written files has to pass
                // its checksum.
                for (const QString& other : datasets.keys()) {
                    if (other == entry)
                        continue;
                    EXPECT_TRUE(datasets.value(other).toObject().value("checksum_ok").toBool()) << other.toStdString();
                }
            }
            // What the written file shows decides the expected state. If the entry still fails,
            // the project has no file of its own, lists the entry and refuses to save; if it
            // passes, the project owns the file, lists nothing and saves normally.
            const bool stillDamaged = checksumOk(path("saved-as.tlp"), entry) == QJsonValue(false);
            if (entry.startsWith("blobs/")) {
                EXPECT_TRUE(stillDamaged) << "a document's new bytes in place of damaged ones stay marked";
            }
            EXPECT_EQ(project()->filePath(), path("saved-as.tlp"));
            EXPECT_EQ(project()->hasFile(), !stillDamaged) << "a file saved with the damage is kept as well";
            EXPECT_EQ(project()->damagedEntries(), stillDamaged ? QStringList({ entry }) : QStringList());
            EXPECT_EQ(core()->saveProject(QString(), 0), !stillDamaged);
            documents.clear();
            core()->doAction(App::CLOSE_PROJECT);
        }
        // This holds for both branches, the refused load as well as the read-only one with its
        // attempted saves.
        EXPECT_TRUE(bytesOf(damaged) == bytes) << "the damaged file is never written";
        EXPECT_EQ(checksumOk(damaged, entry), QJsonValue(false));
    }
}

TEST_F(ResourcesDocTest, ShadersComeBackFromTheFileAndUnknownKindsAreSkipped)
{
    const QString file = path("p.tlp");
    makeSavedProject(file, 1, 100);
    const QByteArray code = "void shade(V2F inputs) { diffuseShadingOutput(vec3(1.0)); }\n";
    {
        QFile source(path("plain.glsl"));
        ASSERT_TRUE(source.open(QIODevice::WriteOnly));
        source.write(code);
    }
    // The folder is mounted here because this test does not call image(), which would otherwise do
    // it.
    folder = std::make_unique<FileSystemArchive>(QUrl::fromLocalFile(dir.path() + "/"), AbstractArchive::ReadOnly);
    ASSERT_TRUE(folder->mount());
    QBuffer buffer;
    buffer.setData(code);
    buffer.open(QIODevice::ReadOnly);
    // The version is put together from the code's content version, a dot and the shader suffix.
    // The buffer is opened first because the content version is read from a device, and the same
    // string must come back after reopening.
    const QByteArray version
        = ResourceShader::contentVersion(&buffer) + "." + ResourceShader::versionSuffix().toLatin1();
    Owner<AbstractResource> shader = ResourceShader::create(
        "plain", QUrl::fromLocalFile(path("plain.glsl")), project()->resourceContext(), version);
    ASSERT_TRUE(shader);
    project()->importResource(std::move(shader));
    ASSERT_TRUE(core()->saveProject(QString()));
    documents.clear();
    core()->doAction(App::CLOSE_PROJECT);
    folder.reset();

    ASSERT_TRUE(core()->loadProject(file));
    const QList<AbstractResource*> held = project()->resourcesDocument()->resources();
    ASSERT_EQ(held.size(), 1);
    // The cast shows that the resource was restored as a shader, not merely as some resource with
    // the right version.
    ResourceShader* restored = qobject_cast<ResourceShader*>(held[0]);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->version(), version);
    ASSERT_TRUE(restored->tryLockForWrite());
    restored->load();
    EXPECT_EQ(restored->code(), code) << "read from the project file";
    restored->unlock();
}

} // namespace
} // namespace Qvx::test
