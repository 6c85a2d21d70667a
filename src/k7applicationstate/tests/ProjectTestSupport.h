#pragma once

#include "archive/src/AbstractArchive.h"
#include "k7applicationstate/src/IProjectDocument.h"
#include "k7applicationstate/src/K7CoreApplication.h"
#include "k7applicationstate/src/K7PaintProject.h"
#include "log/tests/RecordingDelegate.h"

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

namespace Qvx::test {

// A document of one entry whose bytes are made from its name and a generation number, so that a reader
// can tell which save wrote it. It registers itself with the project and reads its entry when present.
class BlobDocument : public IProjectDocument
{
public:
    BlobDocument(K7PaintProject* project, const QString& entry, int size);
    ~BlobDocument() override;

    QString documentName() const override { return entry_; }
    int isModified() const override;
    void save(const AbstractArchive* source, AbstractArchive* destination) override;
    void markSaved(AbstractArchive* archive) override;

    static QByteArray content(const QString& entry, int generation, int size);
    // The generation stored in an entry's bytes; -1 for bytes no BlobDocument wrote.
    static int generationOf(const QByteArray& bytes, const QString& entry);

    int generation = 0;
    int savedGeneration = -1;
    // Answered by isModified instead of the generation check when set.
    int forcedState = -1;
    bool failSave = false;
    bool failMarkSaved = false;
    int saves = 0;

private:
    K7PaintProject* project_;
    QString entry_;
    int size_;
};

QByteArray readEntry(const AbstractArchive* archive, const QString& entry);
// Every entry of the container file, by name, read through a read-only archive; empty when it does not open.
QMap<QString, QByteArray> readContainer(
    const QString& path, const QStringList& entries, QStringList* warnings = nullptr);

// The inspection script run on a container: its JSON answer.
QJsonObject inspectContainer(const QString& path);
// The file offsets of every dataset of the container, by dataset path.
QMap<QString, qint64> datasetOffsets(const QString& path);

// One core application for the test, and a recorder of every log line.
class CoreFixture : public ::testing::Test
{
public:
    void SetUp() override;
    void TearDown() override;
    QString path(const QString& name) const { return dir.filePath(name); }
    K7CoreApplication_* core() const { return K7CoreApplication_::instance(); }
    K7PaintProject* project() const { return core()->project(); }
    // Messages logged on `channel` since the last call, in order.
    QStringList logged(const QString& channel);
    // A new project with `count` documents of `size` bytes, saved to `file` and reopened, locked.
    void makeSavedProject(const QString& file, int count, int size);
    // Registers `count` documents on the open project.
    void addDocuments(int count, int size);

    QTemporaryDir dir;
    std::unique_ptr<GlobalRecorder> recorder;
    std::vector<std::unique_ptr<BlobDocument>> documents;
    std::vector<Recorded> log;
};

// Runs this test executable again as a helper process in `role` (see ProjectChild in ChildProcessTest);
// the environment carries the arguments.
struct ChildResult
{
    int exitCode = -1;
    bool crashed = false;
    int signal = 0;
};
// Starts the helper without waiting for it.
void startChild(QProcess& process, const QString& role, const QProcessEnvironment& arguments);
ChildResult runChild(const QString& role, const QProcessEnvironment& arguments, int timeoutMs = 15000);

} // namespace Qvx::test
