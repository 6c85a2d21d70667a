/*
 * Takes projects through the core application from create and load to save and close, and checks
 * the registered documents, error texts, lock files and resources along the way. Blob documents
 * from the support code serve as content and later show which generation a file holds. Two tests
 * put a second process on the same file: it reports through a file named "locked", and deleting
 * that file lets it finish. Reading the log drains it, so a test empties it before the step whose
 * messages it compares.
 */
#include "ProjectTestSupport.h"
#include "TestResource.h"
#include "archive/src/FileSystemArchive.h"
#include "archive/src/MemoryArchive.h"
#include "data/src/DataContext.h"
#include "data/src/Object.h"
#include "k7applicationstate/src/ProjectDocumentErrors.h"
#include "k7applicationstate/src/ProjectFileNames.h"
#include "k7applicationstate/src/ResourcesDoc.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourcesManager.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

namespace Qvx::test {
namespace {

using App = K7CoreApplication_;
using namespace ProjectFileNames;

class ProjectTest : public CoreFixture
{
protected:
    // A saved project of two documents at `file`, closed here and held open by a helper process until the
    // test removes the "locked" file; with `documentSize` the helper then saves its own next generation.
    bool startHolder(QProcess& child, const QString& file, int documentSize = 0)
    {
        makeSavedProject(file, 2, 100);
        // The blobs must go while the project is still open, since their destructors call
        // removeDocument on it. Closing then releases the lock, which the helper needs to take.
        documents.clear();
        core()->doAction(App::CLOSE_PROJECT);
        QProcessEnvironment arguments;
        arguments.insert("K7_CHILD_PROJECT", file);
        arguments.insert("K7_CHILD_DIR", dir.path());
        if (documentSize > 0) {
            arguments.insert("K7_CHILD_COUNT", "2");
            arguments.insert("K7_CHILD_SIZE", QString::number(documentSize));
        }
        startChild(child, "holdlock", arguments);
        QElapsedTimer waited;
        waited.start();
        // Polls every 5 ms for at most 10 seconds. The file is looked up once more for the result,
        // so a helper that dies or hangs gives false and the caller's ASSERT ends the test.
        while (!QFileInfo::exists(dir.filePath("locked")) && waited.elapsed() < 10000)
            QThread::msleep(5);
        return QFileInfo::exists(dir.filePath("locked"));
    }
};

TEST_F(ProjectTest, DocumentsRegisterOnceInOrder)
{
    ASSERT_TRUE(core()->createProject(QString()));
    EXPECT_EQ(project()->documents(), QList<IProjectDocument*>({ project()->resourcesDocument() }))
        << "the resources document comes first";
    addDocuments(2, 10);
    // The blob registered itself in its constructor, so this is a duplicate and must not lengthen
    // or reorder the list.
    project()->addDocument(documents[0].get());
    // Registers itself too, is removed twice here and a third time by its destructor, so removing
    // an unlisted document has to be harmless.
    BlobDocument stray(project(), "stray", 10);
    project()->removeDocument(&stray);
    project()->removeDocument(&stray);
    EXPECT_EQ(project()->documents(),
        QList<IProjectDocument*>({ project()->resourcesDocument(), documents[0].get(), documents[1].get() }));

    // The address is a marker that is only compared here. A context with user data keeps it, while
    // one without gets the project's resource context.
    DataContext own(reinterpret_cast<void*>(0x1));
    DataContext bare;
    project()->registerDataContext(&own);
    project()->registerDataContext(&bare);
    project()->registerDataContext(&bare);
    EXPECT_EQ(own.userData(), reinterpret_cast<void*>(0x1)) << "a context's own user data stays";
    EXPECT_EQ(bare.userData(), project()->resourceContext());
    EXPECT_EQ(project()->dataContexts().size(), 2);
    EXPECT_TRUE(project()->resourceContext()->fullName().startsWith(QLatin1String("project")));
    EXPECT_EQ(project()->resourceContext()->kind(), 1);
}

TEST_F(ProjectTest, EntryHelpersNameWhatFailed)
{
    MemoryArchive archive(QStringLiteral("entries"));
    ASSERT_TRUE(archive.mount());
    {
        ProjectEntry entry = IProjectDocument::createEntry(&archive, "a/b.bin");
        entry->write("bytes");
        entry.commit();
    }
    EXPECT_NO_THROW(IProjectDocument::findEntry(&archive, "a/b.bin"));
    EXPECT_EQ(IProjectDocument::openEntry(&archive, "a/b.bin")->readAll(), QByteArray("bytes"));

    // Puts the exception's type in front of its text, because callers can tell the cases apart by
    // it: a failed find is a relocate error, a failed open or create a save error. Other exception
    // types pass through and fail the test.
    const auto message = [](const std::function<void()>& call) -> std::string {
        try {
            call();
        } catch (const save_document_error& error) {
            return std::string("save: ") + error.what();
        } catch (const relocate_document_error& error) {
            return std::string("relocate: ") + error.what();
        }
        return "no error";
    };
    const std::string url = archive.url().toString().toStdString();
    EXPECT_EQ(message([&] { IProjectDocument::findEntry(&archive, "missing"); }),
        "relocate: Can't find 'missing' in '" + url + "'");
    // Without an archive there is no URL to print, so the helpers must check the pointer before
    // they build the text.
    EXPECT_EQ(message([] { IProjectDocument::findEntry(nullptr, "x"); }), "relocate: Can't find 'x' in 'null archive'");
    EXPECT_EQ(message([&] { IProjectDocument::openEntry(&archive, "missing"); }), "save: Failed to open 'missing'");
    EXPECT_EQ(
        message([] { IProjectDocument::createEntry(nullptr, "x"); }), "save: Failed to create 'x' in 'null archive'");
    archive.setAccessMode(AbstractArchive::ReadOnly);
    EXPECT_EQ(message([&] { IProjectDocument::createEntry(&archive, "c.bin"); }),
        "save: Failed to create 'c.bin' in '" + url + "'");
}

TEST_F(ProjectTest, FoldersOpenReadOnlyAndFilesTakeTheLock)
{
    const QString folder = path("folder");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile(folder + "/resources.toc").open(QIODevice::WriteOnly);
    for (const QString& opened : { folder, folder + "/resources.toc" }) {
        ASSERT_TRUE(core()->loadProject(opened));
        EXPECT_EQ(project()->archive()->accessMode(), AbstractArchive::ReadOnly);
        EXPECT_NE(dynamic_cast<FileSystemArchive*>(project()->archive()), nullptr);
        EXPECT_FALSE(project()->hasFile());
        core()->doAction(App::LOCK_PROJECT);
        core()->doAction(App::CLOSE_PROJECT);
    }
    // Hidden files are listed as well, so that a lock file with a leading dot would show up inside
    // the folder or beside it.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList({ "resources.toc" })) << "no lock file";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());

    const QString file = path("two.dots.tlp");
    makeSavedProject(file, 1, 10);
    // The name ends at the first dot: two.dots.tlp gives two, not two.dots.
    EXPECT_EQ(project()->name(), QStringLiteral("two"));
    EXPECT_EQ(project()->archive()->accessMode(), AbstractArchive::ReadWriteSuspended);
    EXPECT_TRUE(QFileInfo::exists(lockFilePath(file)));
    documents.clear();
    core()->doAction(App::CLOSE_PROJECT);
    EXPECT_FALSE(QFileInfo::exists(lockFilePath(file))) << "closing releases the lock";

    // A template lends its path and name but doesn't become the project's file, so hasFile stays
    // false and no lock is taken.
    ASSERT_TRUE(core()->createProject(file)); // as a template
    EXPECT_EQ(project()->filePath(), file);
    EXPECT_EQ(project()->name(), QStringLiteral("two"));
    EXPECT_FALSE(project()->hasFile());
    EXPECT_FALSE(QFileInfo::exists(lockFilePath(file)));
}

TEST_F(ProjectTest, AFileLockedByAnotherProcessOpensReadOnly)
{
    const QString file = path("shared.tlp");
    QProcess child;
    ASSERT_TRUE(startHolder(child, file));

    logged("Project");
    ASSERT_TRUE(core()->loadProject(file));
    EXPECT_FALSE(project()->hasFile());
    EXPECT_EQ(project()->archive()->accessMode(), AbstractArchive::ReadOnly);
    EXPECT_EQ(logged("Project"),
        QStringList({ "The project is only available in read only because it's locked by another process." }));
    addDocuments(2, 100);
    core()->doAction(App::LOCK_PROJECT);
    logged("Project");
    // An empty path saves onto the project's own path, which here is the held file, so both rounds
    // aim at the same destination and must fail alike.
    for (const QString& onto : { QString(), file }) {
        EXPECT_FALSE(core()->saveProject(onto)) << "not in place";
        // The user is told who has the file, not that the save was in place.
        EXPECT_TRUE(
            project()->lastSaveError().startsWith(QStringLiteral("'%1' is open in another instance (").arg(file)))
            << project()->lastSaveError().toStdString();
        EXPECT_TRUE(project()->lastSaveError().contains(QStringLiteral("process %1 on ").arg(child.processId())));
        const QStringList lines = logged("Project");
        // indexOf gives -1 when the line is missing. The ASSERT has to stop there, as -1 + 1 would
        // compare the first logged line with the error.
        const int failed = lines.indexOf(QStringLiteral("Failed to save project to '%1'").arg(file));
        ASSERT_GE(failed, 0) << lines.join('\n').toStdString();
        EXPECT_EQ(lines.value(failed + 1), project()->lastSaveError()) << "the cause on the next line";
        EXPECT_TRUE(lines.filter("inplace").isEmpty()) << lines.join('\n').toStdString();
        EXPECT_TRUE(lines.filter("_Nested_exception").isEmpty()) << lines.join('\n').toStdString();
    }
    ASSERT_TRUE(core()->saveProject(path("mine.tlp"))) << "but under another path";
    EXPECT_TRUE(project()->hasFile());
    EXPECT_TRUE(QFileInfo::exists(lockFilePath(path("mine.tlp"))));

    // Deleting the file is the helper's signal to finish, so it has to come before the wait, which
    // would otherwise run into its 10 seconds.
    QFile::remove(dir.filePath("locked"));
    ASSERT_TRUE(child.waitForFinished(10000));
    EXPECT_EQ(child.exitCode(), 0);
}

// A file another process holds open is never the destination of a save, a copy or a template: the holder's
// file keeps its bytes, the saving project keeps its own file, and the holder saves its own content after.
TEST_F(ProjectTest, SavesOntoAFileAnotherProcessHoldsAreRefused)
{
    const QString held = path("held.tlp");
    QProcess child;
    ASSERT_TRUE(startHolder(child, held, 100));

    const QString mine = path("mine.tlp");
    // Documents of 300 bytes against the holder's 100, so a save that went through would change
    // the held bytes.
    makeSavedProject(mine, 2, 300);
    // Moves the first blob from generation 0 to 1 while its saved generation stays 0. The project
    // therefore counts as modified, and must still do so after each refused save.
    ++documents[0]->generation;
    QFile heldFile(held);
    ASSERT_TRUE(heldFile.open(QIODevice::ReadOnly));
    const QByteArray heldBytes = heldFile.readAll();
    heldFile.close();
    const QString refusal = QStringLiteral("'%1' is open in another instance (").arg(held);
    const QString holder = QStringLiteral("process %1 on ").arg(child.processId());
    const std::vector<std::pair<const char*, std::function<bool()>>> saves = {
        { "save as", [&] { return core()->saveProject(held); } },
        { "copy", [&] { return core()->saveProjectCopy(held); } },
        { "template", [&] { return core()->saveTemplate(held, Object()); } },
    };
    for (const auto& [what, save] : saves) {
        SCOPED_TRACE(what);
        EXPECT_FALSE(save());
        // Reading drains the log, so each round sees only the lines of its own save.
        const QStringList errors = logged("Project");
        const QStringList named = errors.filter(refusal);
        ASSERT_FALSE(named.isEmpty()) << errors.join('\n').toStdString();
        EXPECT_TRUE(named[0].contains(holder)) << named[0].toStdString();
        ASSERT_TRUE(heldFile.open(QIODevice::ReadOnly));
        EXPECT_TRUE(heldFile.readAll() == heldBytes) << "the holder's file is untouched";
        heldFile.close();
        EXPECT_FALSE(QFileInfo::exists(temporarySavePath(held)));
        EXPECT_EQ(project()->filePath(), mine);
        EXPECT_TRUE(project()->hasFile());
        EXPECT_TRUE(QFileInfo::exists(lockFilePath(mine)));
        EXPECT_TRUE(project()->modifiedDocuments(nullptr));
    }
    ASSERT_TRUE(core()->saveProject(QString())) << "the project's own file still saves";

    QFile::remove(dir.filePath("locked"));
    ASSERT_TRUE(child.waitForFinished(10000));
    EXPECT_EQ(child.exitCode(), 0) << "the holder saved";
    const QStringList entries = { "blobs/entry0.bin", "blobs/entry1.bin" };
    // Read after the helper has ended, since it saves on release. Its blobs went from generation 0
    // to 1; a missing or altered entry would give -1.
    const QMap<QString, QByteArray> stored = readContainer(held, entries);
    for (const QString& entry : entries)
        EXPECT_EQ(BlobDocument::generationOf(stored.value(entry), entry), 1) << "the holder's own content";
    EXPECT_EQ(BlobDocument::generationOf(readContainer(mine, entries).value(entries[0]), entries[0]), 1);
}

TEST_F(ProjectTest, ImportReusesIdenticalResources)
{
    ASSERT_TRUE(core()->createProject(QString()));
    ResourcesDoc* resources = project()->resourcesDocument();
    // The project takes ownership and hands back a weak reference, so the checks go through lock()
    // and can later tell that the resource is gone.
    const WeakRef<AbstractResource> first
        = project()->importResource(Owner<AbstractResource>(new NamedResource("maps/ao.png", "v1")));
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.lock()->context(), project()->resourceContext());
    first.lock()->setUsage(AbstractResource::TEXTURE);

    // Same class, name and version: the held one, and its usages go when the new one has none.
    Owner<AbstractResource> again(new NamedResource("maps/ao.png", "v1"));
    again->setUsage(AbstractResource::NO_USAGE);
    const WeakRef<AbstractResource> reused = project()->importResource(std::move(again));
    EXPECT_EQ(reused, first);
    EXPECT_EQ(resources->resources().size(), 1);
    EXPECT_EQ(first.lock()->usage(), AbstractResource::Usages(AbstractResource::NO_USAGE));

    // Another class of the same name and version is another resource.
    const WeakRef<AbstractResource> other
        = project()->importResource(Owner<AbstractResource>(new OtherNamedResource("maps/ao.png", "v1")));
    EXPECT_NE(other, first);

    // A new version is added, and the older one marked.
    const WeakRef<AbstractResource> newer
        = project()->importResource(Owner<AbstractResource>(new NamedResource("maps/ao.png", "v2")));
    EXPECT_NE(newer, first);
    // The v1 resource, the one of the other class and v2: the reuse added nothing, and the older
    // version stays in the list.
    EXPECT_EQ(resources->resources().size(), 3);
    EXPECT_EQ(first.lock()->usage(), AbstractResource::Usages(1));
    EXPECT_EQ(resources->isModified(), IProjectDocument::Modified);

    core()->doAction(App::LOCK_PROJECT);
    core()->doAction(App::CLOSE_PROJECT);
    // The test keeps only weak references, so nothing here can hold the resource past the close.
    EXPECT_TRUE(first.isReleased()) << "closing releases the project's resources";
}

} // namespace
} // namespace Qvx::test
