/*
 * Gives the project tests their content, their fixture and their view of saved files. A blob's
 * bytes are computed from its entry name and generation, so a reader can recompute them and tell
 * which save they come from. The fixture sets up the application and a log recorder for each test
 * and takes them down in a fixed order. Containers are read back through the archive classes or by
 * a Python script, and a second process is this same executable, steered by environment variables.
 */
#include "ProjectTestSupport.h"

#include "archive/src/ArchiveDevice.h"
#include "archive/src/Hdf5Archive.h"
#include "k7applicationstate/src/ProjectDocumentErrors.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QUrl>
#include <functional>

namespace Qvx::test {

// Registers first, then adopts the generation stored in the project's archive, so a reloaded blob
// starts unmodified. With no archive, no entry or altered bytes the default generations stay.
BlobDocument::BlobDocument(K7PaintProject* project, const QString& entry, int size)
    : project_(project)
    , entry_(entry)
    , size_(size)
{
    project_->addDocument(this);
    const QByteArray stored = readEntry(project_->archive(), entry_);
    const int found = generationOf(stored, entry_);
    if (found >= 0)
        generation = savedGeneration = found;
}

BlobDocument::~BlobDocument()
{
    project_->removeDocument(this);
}

int BlobDocument::isModified() const
{
    if (forcedState >= 0)
        return forcedState;
    return generation != savedGeneration ? Modified : NotModified;
}

void BlobDocument::save(const AbstractArchive*, AbstractArchive* destination)
{
    // Counted before the possible throw, so failed attempts are included. The saved generation is
    // left alone until markSaved.
    ++saves;
    if (failSave)
        throw std::runtime_error("the blob refuses");
    ProjectEntry entry = createEntry(destination, entry_);
    entry->write(content(entry_, generation, size_));
    entry.commit();
}

void BlobDocument::markSaved(AbstractArchive* archive)
{
    if (failMarkSaved)
        throw std::runtime_error("the blob can't relocate");
    // Throws if the archive lacks the entry, so the blob counts as saved only where its data can
    // be found.
    findEntry(archive, entry_);
    savedGeneration = generation;
}

QByteArray BlobDocument::content(const QString& entry, int generation, int size)
{
    // The header isn't cut to fit: blobs/entry0.bin#1# takes 19 bytes, so size 100 adds 81 filler
    // bytes and size 10 adds none. The hash must agree between processes, since blobs saved by a
    // child are recomputed here.
    QByteArray bytes = QStringLiteral("%1#%2#").arg(entry).arg(generation).toUtf8();
    const uint seed = qHash(bytes);
    bytes.reserve(size);
    for (int i = bytes.size(); i < size; ++i)
        bytes.append(char((seed >> (i % 24)) + i * 7));
    return bytes;
}

int BlobDocument::generationOf(const QByteArray& bytes, const QString& entry)
{
    // The name plus 16 bytes covers both separators and the longest int, 11 characters with its
    // sign, without splitting the whole blob. Filler may contain more # bytes, hence at least
    // three parts.
    const QList<QByteArray> parts = bytes.left(entry.toUtf8().size() + 16).split('#');
    if (parts.size() < 3 || parts[0] != entry.toUtf8())
        return -1;
    bool ok = false;
    const int generation = parts[1].toInt(&ok);
    if (!ok || content(entry, generation, bytes.size()) != bytes)
        return -1;
    return generation;
}

QByteArray readEntry(const AbstractArchive* archive, const QString& entry)
{
    if (!archive || !archive->exists(QUrl(entry)))
        return QByteArray();
    ArchiveDevice device(archive, QUrl(entry), QIODevice::ReadOnly);
    return device.isOpen() ? device.device()->readAll() : QByteArray();
}

QMap<QString, QByteArray> readContainer(const QString& path, const QStringList& names, QStringList* warnings)
{
    QMap<QString, QByteArray> entries;
    // Recording starts before the archive is opened and is read after the inner block has
    // destroyed it, so messages from closing are caught too.
    GlobalRecorder watch;
    {
        Hdf5Archive archive(QUrl::fromLocalFile(path), AbstractArchive::ReadOnly);
        if (!archive.mount())
            return entries;
        for (const QString& name : names)
            entries.insert(name, readEntry(&archive, name));
    }
    if (warnings)
        for (const Recorded& line : watch.recorder->taken())
            if (line.severity == LogSeverity::Warning || line.severity == LogSeverity::Error)
                warnings->append(line.message);
    return entries;
}

namespace {
QJsonObject runInspector(const QString& command, const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral(LIMNEX_TEST_DATA_DIR "/inspect_project.py"),
            QStringLiteral(LIMNEX_SOURCE_DIR "/src/archive/tests/data"), command, path });
    if (!process.waitForFinished(20000) || process.exitCode() != 0) {
        ADD_FAILURE() << "inspect_project.py " << command.toStdString()
                      << " failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}
} // namespace

QJsonObject inspectContainer(const QString& path)
{
    return runInspector(QStringLiteral("inspect"), path);
}

QMap<QString, qint64> datasetOffsets(const QString& path)
{
    QMap<QString, qint64> offsets;
    const QJsonObject found = runInspector(QStringLiteral("offsets"), path).value("offsets").toObject();
    // Goes through QVariant because toInt can't hold offsets beyond the 32-bit range.
    for (auto it = found.begin(); it != found.end(); ++it)
        offsets.insert(it.key(), it.value().toVariant().toLongLong());
    return offsets;
}

void CoreFixture::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    K7CoreApplication_::instance();
    recorder = std::make_unique<GlobalRecorder>();
}

void CoreFixture::TearDown()
{
    // Blobs call their project on destruction, so they go before it is closed. A project still in
    // the loaded state is locked first. existingInstance avoids creating an application just to
    // close it.
    documents.clear();
    K7CoreApplication_* app = K7CoreApplication_::existingInstance();
    if (app && app->project()) {
        if (app->state() == K7CoreApplication_::PROJECT_LOADED)
            app->doAction(K7CoreApplication_::LOCK_PROJECT);
        app->doAction(K7CoreApplication_::CLOSE_PROJECT);
    }
    recorder.reset();
    K7CoreApplication_::destroyInstance();
    detail::setSaveStepHook({});
}

QStringList CoreFixture::logged(const QString& channel)
{
    for (Recorded& line : recorder->recorder->taken())
        log.push_back(std::move(line));
    QStringList messages;
    for (const Recorded& line : log)
        if (line.channel == channel)
            messages << line.message;
    // Drops the lines of other channels as well, so one call empties the whole log.
    log.clear();
    return messages;
}

void CoreFixture::addDocuments(int count, int size)
{
    for (int i = 0; i < count; ++i)
        documents.push_back(
            std::make_unique<BlobDocument>(project(), QStringLiteral("blobs/entry%1.bin").arg(i), size));
}

void CoreFixture::makeSavedProject(const QString& file, int count, int size)
{
    ASSERT_TRUE(core()->createProject(QString()));
    addDocuments(count, size);
    ASSERT_TRUE(core()->doAction(K7CoreApplication_::LOCK_PROJECT));
    ASSERT_TRUE(core()->saveProject(file));
    ASSERT_EQ(project()->filePath(), file);
    logged(QString());
}

void startChild(QProcess& process, const QString& role, const QProcessEnvironment& arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& key : arguments.keys())
        environment.insert(key, arguments.value(key));
    // Set last, so the caller's arguments can't replace the role.
    environment.insert(QStringLiteral("K7_CHILD_ROLE"), role);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--gtest_filter=ProjectChild.Run") });
}

ChildResult runChild(const QString& role, const QProcessEnvironment& arguments, int timeoutMs)
{
    QProcess process;
    startChild(process, role, arguments);
    ChildResult result;
    if (!process.waitForFinished(timeoutMs)) {
        // Waits again after the kill so that the process has ended before its QProcess is
        // destroyed.
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "child " << role.toStdString() << " did not end";
        return result;
    }
    result.crashed = process.exitStatus() == QProcess::CrashExit;
    result.exitCode = process.exitCode();
    return result;
}

} // namespace Qvx::test
