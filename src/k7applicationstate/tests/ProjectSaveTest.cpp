#include "ProjectTestSupport.h"
#include "archive/src/Hdf5Archive.h"
#include "archive/src/MemoryArchive.h"
#include "data/src/Object.h"
#include "k7applicationstate/src/ProjectDocumentErrors.h"
#include "k7applicationstate/src/ProjectFileNames.h"
#include "k7applicationstate/src/ResourcesDoc.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <csignal>
#include <sys/resource.h>

namespace Qvx::test {
namespace {

using App = K7CoreApplication_;
using namespace ProjectFileNames;

QByteArray fileHash(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1);
}

class ProjectSaveTest : public CoreFixture
{
protected:
    QStringList entryNames() const
    {
        QStringList names;
        for (const auto& document : documents)
            names << document->documentName();
        return names;
    }
    // The generation each document's entry holds in the file, in document order.
    QList<int> generationsIn(const QString& file)
    {
        QList<int> found;
        const QMap<QString, QByteArray> entries = readContainer(file, entryNames());
        for (const QString& name : entryNames())
            found << BlobDocument::generationOf(entries.value(name), name);
        return found;
    }
    QStringList filesInDir() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }
};

TEST_F(ProjectSaveTest, IncrementalSaveRewritesOnlyModifiedEntries)
{
    const QString file = path("p.tlp");
    makeSavedProject(file, 4, 40000);
    const QMap<QString, qint64> before = datasetOffsets(file);
    documents[1]->generation = 5; // Modified
    documents[2]->forcedState = IProjectDocument::ModifiedSilently;
    documents[3]->generation = 7;
    documents[3]->forcedState = IProjectDocument::NotModified; // changed, but says it is not: stays old
    for (auto& document : documents)
        document->saves = 0;
    QStringList modified;
    EXPECT_TRUE(project()->modifiedDocuments(&modified));
    EXPECT_EQ(modified, QStringList({ "blobs/entry1.bin" })) << "a silent modification is not listed";

    ASSERT_TRUE(core()->saveProject(QString()));
    EXPECT_EQ(documents[0]->saves, 0);
    EXPECT_EQ(documents[1]->saves, 1);
    EXPECT_EQ(documents[2]->saves, 1);
    EXPECT_EQ(documents[3]->saves, 0);
    EXPECT_EQ(generationsIn(file), QList<int>({ 0, 5, 0, 0 }));

    const QMap<QString, qint64> after = datasetOffsets(file);
    EXPECT_EQ(after.value("blobs/entry0.bin"), before.value("blobs/entry0.bin")) << "carried by the file copy";
    EXPECT_EQ(after.value("blobs/entry3.bin"), before.value("blobs/entry3.bin"));
    EXPECT_NE(after.value("blobs/entry1.bin"), before.value("blobs/entry1.bin")) << "rewritten";
    EXPECT_NE(after.value("blobs/entry2.bin"), before.value("blobs/entry2.bin"));

    const QJsonObject inspected = inspectContainer(file);
    EXPECT_TRUE(inspected.value("murmur_verified").toBool());
    EXPECT_EQ(inspected.value("sanity_flags").toInt(), 0) << "closed cleanly";
    const QJsonObject datasets = inspected.value("datasets").toObject();
    for (const QString& name : entryNames())
        EXPECT_TRUE(datasets.value(name).toObject().value("checksum_ok").toBool()) << name.toStdString();

    EXPECT_EQ(filesInDir(), QStringList({ "p.tlp", "p.tlp.limnex_lock" })) << "no backup, marker or temporary file";
    EXPECT_FALSE(project()->modifiedDocuments(nullptr));
    EXPECT_TRUE(project()->hasFile());
}

TEST_F(ProjectSaveTest, FullSavesWriteEveryDocumentAndDropOthers)
{
    const QString file = path("p.tlp");
    makeSavedProject(file, 3, 1000);
    documents.pop_back(); // its entry is no longer written by anyone
    for (auto& document : documents)
        document->saves = 0;
    ASSERT_TRUE(core()->saveProject(QString(), 1));
    EXPECT_EQ(documents[0]->saves, 1);
    EXPECT_EQ(documents[1]->saves, 1);
    const QJsonObject datasets = inspectContainer(file).value("datasets").toObject();
    EXPECT_TRUE(datasets.contains("blobs/entry0.bin"));
    EXPECT_FALSE(datasets.contains("blobs/entry2.bin"));
}

TEST_F(ProjectSaveTest, NewProjectsAndCleanedOnesSaveFull)
{
    ASSERT_TRUE(core()->createProject(QString()));
    addDocuments(2, 100);
    ASSERT_TRUE(core()->doAction(App::LOCK_PROJECT));
    EXPECT_FALSE(core()->saveProject(QString(), 0)) << "a new project has no file of its own";
    ASSERT_TRUE(core()->saveProject(path("n.tlp"), 0));
    const QStringList lines = logged("Project");
    EXPECT_TRUE(lines.filter(QStringLiteral("Override save mode to FULL")).size() == 1)
        << lines.join('\n').toStdString();
    EXPECT_EQ(generationsIn(path("n.tlp")), QList<int>({ 0, 0 }));

    project()->setForceFullSave(true);
    documents[0]->saves = documents[1]->saves = 0;
    ASSERT_TRUE(core()->saveProject(QString(), 0));
    EXPECT_EQ(documents[1]->saves, 1) << "forced full";
    EXPECT_FALSE(project()->forceFullSave()) << "cleared once saved";
    EXPECT_EQ(logged("Project").filter(QStringLiteral("Override save mode to FULL")).size(), 1);
}

TEST_F(ProjectSaveTest, TimestampedNames)
{
    const QDateTime time(QDate(2026, 3, 4), QTime(5, 6));
    struct Row
    {
        QString path;
        int counter;
        QString expected;
    };
    const std::vector<Row> rows = {
        { "/d/p.tlp", 0, "/d/p.26.03.04.05_06.tlp" },
        { "/d/p.tlp", 2, "/d/p.26.03.04.05_06(2).tlp" },
        { "/d/p.25.01.02.03_04.tlp", 0, "/d/p.26.03.04.05_06.tlp" }, // the old stamp goes
        { "/d/p.25.01.02.03_04(7).tlp", 1, "/d/p.26.03.04.05_06(1).tlp" },
        { "/d/p.ext", 0, "/d/p.ext.26.03.04.05_06.tlp" },
        { "/d/a.b.tlp", 0, "/d/a.b.26.03.04.05_06.tlp" },
    };
    for (const Row& row : rows)
        EXPECT_EQ(timestampedFileName(row.path, time, row.counter), row.expected) << row.path.toStdString();

    const QString file = path("q.tlp");
    QFile(file).open(QIODevice::WriteOnly);
    const QDateTime modified = QFileInfo(file).lastModified();
    const QString first = timestampedFileName(file, modified, 0);
    EXPECT_EQ(timestampedPath(file, true), first);
    QFile(first).open(QIODevice::WriteOnly);
    EXPECT_EQ(timestampedPath(file, true), timestampedFileName(file, modified, 1));
    QFile(timestampedFileName(file, modified, 1)).open(QIODevice::WriteOnly);
    EXPECT_EQ(timestampedPath(file, true), timestampedFileName(file, modified, 2));
}

// Each failure up to the replace itself leaves the old file byte for byte and the project as it was.
TEST_F(ProjectSaveTest, FailuresUpToTheReplaceKeepEverything)
{
    struct Row
    {
        const char* what;
        std::function<void(ProjectSaveTest&)> arrange;
        QString innerText;
    };
    const std::vector<Row> rows = {
        { "document throws", [](ProjectSaveTest& t) { t.documents[1]->failSave = true; },
            "failed to save 'blobs/entry1.bin' document" },
        { "entry write refused", [](ProjectSaveTest&) { detail::injectHdf5Fault(detail::Hdf5Fault::LinkNewEntry); },
            "save copy failed" },
        { "temporary file cannot be removed",
            [](ProjectSaveTest& t) { QDir().mkpath(temporarySavePath(t.path("p.tlp")) + "/keep"); },
            "failed to remove previous file" },
        // The open file is already closed then: the project takes it up again.
        { "the replace itself fails",
            [](ProjectSaveTest& t) {
                detail::setSaveStepHook([target = temporarySavePath(t.path("p.tlp"))](detail::SaveStep step) {
                    if (step == detail::SaveStep::ArchiveReleased)
                        QFile::remove(target);
                });
            },
            "can't move project file" },
    };
    const QString file = path("p.tlp");
    makeSavedProject(file, 3, 5000);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        for (auto& document : documents)
            ++document->generation;
        const QByteArray before = fileHash(file);
        row.arrange(*this);
        EXPECT_FALSE(core()->saveProject(QString()));
        detail::injectHdf5Fault(detail::Hdf5Fault::None);
        detail::setSaveStepHook({});
        for (auto& document : documents)
            document->failSave = false;
        QDir(temporarySavePath(file)).removeRecursively();

        EXPECT_EQ(fileHash(file), before);
        const QStringList lines = logged("Project");
        EXPECT_TRUE(lines.contains(QStringLiteral("Failed to save project to '%1'").arg(file)));
        EXPECT_FALSE(lines.filter(row.innerText).isEmpty()) << lines.join('\n').toStdString();
        EXPECT_FALSE(lines.filter(QStringLiteral("save failed (%1, incremental)").arg(file)).isEmpty());
        EXPECT_EQ(project()->filePath(), file);
        EXPECT_TRUE(project()->hasFile());
        EXPECT_TRUE(project()->modifiedDocuments(nullptr)) << "still to be saved";
        EXPECT_EQ(filesInDir(), QStringList({ "p.tlp", "p.tlp.limnex_lock" }));
    }
    ASSERT_TRUE(core()->saveProject(QString()));
    EXPECT_EQ(generationsIn(file), QList<int>({ 4, 4, 4 }));
}

TEST_F(ProjectSaveTest, RelocationFailureIsReportedAndKeepsTheBackup)
{
    const QString file = path("p.tlp");
    makeSavedProject(file, 2, 100);
    ++documents[0]->generation;
    documents[1]->failMarkSaved = true;
    documents[1]->forcedState = IProjectDocument::NotModified;
    bool saved = true;
    EXPECT_NO_THROW(saved = core()->saveProject(QString()));
    EXPECT_FALSE(saved);
    const QStringList lines = logged("Project");
    EXPECT_FALSE(lines.filter("relocate failed for 'blobs/entry1.bin' document").isEmpty());
    EXPECT_TRUE(lines.contains(QStringLiteral("Failed to relocate to saved project file '%1'").arg(file)))
        << lines.join('\n').toStdString();
    EXPECT_EQ(project()->archive(), nullptr);
    EXPECT_EQ(generationsIn(file), QList<int>({ 1, 0 })) << "the new file is in place";
    const QStringList files = filesInDir();
    EXPECT_EQ(files.filter(QRegularExpression(R"(^p\.\d\d\.\d\d\.\d\d\.\d\d_\d\d\.tlp$)")).size(), 1)
        << files.join(' ').toStdString();
}

// Keeps the size of any file the process writes under `bytes` while it lives, as a full disk would.
class FileSizeCap
{
public:
    explicit FileSizeCap(rlim_t bytes)
    {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN); // a write past the cap then fails instead of killing
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit capped = previous_;
        capped.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &capped);
    }
    ~FileSizeCap()
    {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeCap(const FileSizeCap&) = delete;
    FileSizeCap& operator=(const FileSizeCap&) = delete;

private:
    rlimit previous_ {};
    void (*previousHandler_)(int) = nullptr;
};

// A Save As onto a destination that cannot be replaced fails before the project lets its own file go: it
// keeps its archive, its file and the file's lock, loses nothing, and saves normally afterwards.
TEST_F(ProjectSaveTest, AFailedSaveAsKeepsTheProjectAttached)
{
    struct Row
    {
        const char* what;
        QString destination;
        QString innerText;
        bool capFileSize = false;
    };
    ASSERT_TRUE(QDir().mkpath(path("folder.tlp")));
    QFile(path("folder.tlp/inside")).open(QIODevice::WriteOnly);
    const std::vector<Row> rows = {
        { "an existing folder", path("folder.tlp"), QStringLiteral("is a folder") },
        // Not even root can create a file there.
        { "a folder without write permission", "/sys/devices/system/cpu/p.tlp", "can't create the lock file" },
        { "a full disk", path("full.tlp"), "save copy failed", true },
    };
    const QString file = path("p.tlp");
    makeSavedProject(file, 2, 200000);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ++documents[0]->generation;
        const QByteArray before = fileHash(file);
        bool saved = true;
        {
            std::unique_ptr<FileSizeCap> cap = row.capFileSize ? std::make_unique<FileSizeCap>(64 << 10) : nullptr;
            EXPECT_NO_THROW(saved = core()->saveProject(row.destination));
        }
        EXPECT_FALSE(saved);
        const QStringList lines = logged("Project");
        EXPECT_TRUE(lines.contains(QStringLiteral("Failed to save project to '%1'").arg(row.destination)))
            << lines.join('\n').toStdString();
        EXPECT_FALSE(lines.filter(row.innerText).isEmpty()) << lines.join('\n').toStdString();
        EXPECT_NE(project()->archive(), nullptr);
        EXPECT_TRUE(project()->hasFile());
        EXPECT_EQ(project()->filePath(), file);
        EXPECT_TRUE(QFileInfo::exists(lockFilePath(file))) << "still locked";
        EXPECT_EQ(fileHash(file), before);
        EXPECT_TRUE(project()->modifiedDocuments(nullptr)) << "still to be saved";
        EXPECT_FALSE(QFileInfo::exists(temporarySavePath(row.destination)));
        EXPECT_FALSE(QFileInfo::exists(lockFilePath(row.destination)));
    }
    EXPECT_EQ(QDir(path("folder.tlp")).entryList(QDir::Files), QStringList({ "inside" }));
    EXPECT_FALSE(QFileInfo::exists(path("full.tlp")));

    ASSERT_TRUE(core()->saveProject(QString()));
    EXPECT_EQ(generationsIn(file), QList<int>({ 3, 0 })) << "nothing was lost";
    ASSERT_TRUE(core()->saveProject(path("elsewhere.tlp")));
    EXPECT_EQ(generationsIn(path("elsewhere.tlp")), QList<int>({ 3, 0 }));
}

TEST_F(ProjectSaveTest, SaveAsReplacesTheDestinationOnlyWhenComplete)
{
    const QString file = path("p.tlp");
    const QString other = path("other.tlp");
    makeSavedProject(file, 2, 100);
    QFile user(other);
    ASSERT_TRUE(user.open(QIODevice::WriteOnly));
    user.write("the user's own file");
    user.close();

    documents[0]->failSave = true;
    EXPECT_FALSE(core()->saveProject(other));
    EXPECT_EQ(fileHash(other), QCryptographicHash::hash("the user's own file", QCryptographicHash::Sha1));
    EXPECT_FALSE(QFileInfo::exists(temporarySavePath(other)));
    documents[0]->failSave = false;

    ASSERT_TRUE(core()->saveProject(other));
    EXPECT_EQ(project()->filePath(), other);
    EXPECT_EQ(generationsIn(other), QList<int>({ 0, 0 }));
    EXPECT_FALSE(QFileInfo::exists(lockFilePath(file))) << "the old file is no longer locked";
    EXPECT_TRUE(QFileInfo::exists(lockFilePath(other)));
    EXPECT_EQ(filesInDir(), QStringList({ "other.tlp", "other.tlp.limnex_lock", "p.tlp" }));
}

TEST_F(ProjectSaveTest, CopiesAndTemplatesLeaveTheProjectAlone)
{
    const QString file = path("p.tlp");
    makeSavedProject(file, 2, 100);
    ++documents[0]->generation;
    QSignalSpy archiveChanges(project(), &K7PaintProject::archiveChanged);

    ASSERT_TRUE(core()->saveProjectCopy(path("copy.tlp")));
    EXPECT_EQ(generationsIn(path("copy.tlp")), QList<int>({ 1, 0 }));
    EXPECT_TRUE(project()->modifiedDocuments(nullptr)) << "a copy saves nothing of the project";
    EXPECT_EQ(project()->filePath(), file);

    ASSERT_TRUE(core()->saveProjectCopy(QString()));
    const QStringList stamped = filesInDir().filter(QRegularExpression(R"(^p\.\d\d\.\d\d\.\d\d\.\d\d_\d\d\.tlp$)"));
    ASSERT_EQ(stamped.size(), 1);
    EXPECT_EQ(generationsIn(path(stamped[0])), QList<int>({ 1, 0 }));

    documents[1]->failSave = true;
    EXPECT_FALSE(core()->saveProjectCopy(path("copy.tlp"), 1));
    EXPECT_TRUE(logged("Project").contains(QStringLiteral("Save copy to '%1' failed").arg(path("copy.tlp"))));
    EXPECT_EQ(generationsIn(path("copy.tlp")), QList<int>({ 1, 0 })) << "the earlier copy survives";
    EXPECT_FALSE(core()->saveProjectCopy(file)) << "never over the open file";
    documents[1]->failSave = false;

    ASSERT_TRUE(core()->saveTemplate(path("t.tlp"), Object()));
    EXPECT_TRUE(inspectContainer(path("t.tlp")).contains("datasets"));
    EXPECT_EQ(archiveChanges.count(), 0);
    EXPECT_FALSE(QFileInfo::exists(saveMarkerPath(path("copy.tlp"))));
    EXPECT_EQ(filesInDir().filter(".tmpsave").size(), 0);
}

TEST_F(ProjectSaveTest, SaveToArchiveRebindsTheProject)
{
    makeSavedProject(path("p.tlp"), 2, 100);
    auto archive = std::make_unique<MemoryArchive>(QStringLiteral("custom_target"));
    MemoryArchive* target = archive.get();
    ASSERT_TRUE(core()->saveProjectToArchive(std::move(archive)));
    EXPECT_EQ(project()->archive(), target);
    EXPECT_EQ(BlobDocument::generationOf(target->data("blobs/entry1.bin"), "blobs/entry1.bin"), 0);
    EXPECT_FALSE(QFileInfo::exists(lockFilePath(path("p.tlp"))));
    EXPECT_FALSE(core()->saveProjectToArchive(nullptr));
    EXPECT_FALSE(logged("Project").filter("Can't save to a null archive").isEmpty());
}

} // namespace
} // namespace Qvx::test
