// The helper processes of the tests: this executable run again with K7_CHILD_ROLE set. Without it the
// test does nothing.
#include "ProjectTestSupport.h"

#include <QFile>
#include <QThread>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace Qvx::test {
namespace {

// An unset variable comes back as a null string, whose toInt() is 0. A missing K7_CHILD_COUNT
// therefore means no documents, and a missing K7_CHILD_MODE means mode 0.
QString argument(const char* name)
{
    return qEnvironmentVariable(name);
}

// The temporary QFile closes at the end of the statement, so the empty file is there for another
// process to see once this returns.
void touch(const QString& file)
{
    QFile(file).open(QIODevice::WriteOnly);
}

// The K7_CHILD_COUNT documents of the open project, each one generation further than the file holds.
std::vector<std::unique_ptr<BlobDocument>> bumpedDocuments(K7PaintProject* project)
{
    std::vector<std::unique_ptr<BlobDocument>> documents;
    const int count = argument("K7_CHILD_COUNT").toInt();
    for (int i = 0; i < count; ++i) {
        documents.push_back(std::make_unique<BlobDocument>(
            project, QStringLiteral("blobs/entry%1.bin").arg(i), argument("K7_CHILD_SIZE").toInt()));
        ++documents.back()->generation;
    }
    return documents;
}

// Opens the project and its documents, bumps every document and saves in place.
int saveRole(bool capFileSize)
{
    K7CoreApplication_* core = K7CoreApplication_::instance();
    if (!core->loadProject(argument("K7_CHILD_PROJECT")) || !core->project()->hasFile())
        return 10;
    std::vector<std::unique_ptr<BlobDocument>> documents = bumpedDocuments(core->project());
    // The unset case is told apart first, because toInt() on an empty string would give 0 and be
    // compared as step 0.
    const int killAt = argument("K7_CHILD_KILL_STEP").isEmpty() ? -1 : argument("K7_CHILD_KILL_STEP").toInt();
    // SIGKILL cannot be caught, so at the chosen step the process ends with no destructor or
    // clean-up run, as in a crash.
    detail::setSaveStepHook([killAt](detail::SaveStep step) {
        if (static_cast<int>(step) == killAt)
            ::raise(SIGKILL);
    });
    GlobalRecorder recorder;
    if (capFileSize) {
        // By default SIGXFSZ ends the process. When it is ignored, a write past the limit fails
        // with an error instead, and the save lives on to report it.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit {};
        limit.rlim_cur = limit.rlim_max = argument("K7_CHILD_FSIZE").toULongLong();
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 11;
    }
    if (!core->doAction(K7CoreApplication_::LOCK_PROJECT))
        return 12;
    // Creating an empty file writes no bytes, so the marker appears even under the size limit.
    touch(argument("K7_CHILD_DIR") + "/saving");
    const bool saved = core->saveProject(QString(), argument("K7_CHILD_MODE").toInt());
    // The documents were made for the project, so they go while it is still open, before Run
    // destroys the core application.
    documents.clear();
    if (capFileSize) {
        const QString expected = QStringLiteral("Failed to save project to '%1'").arg(argument("K7_CHILD_PROJECT"));
        bool reported = false;
        for (const Recorded& line : recorder.recorder->taken())
            reported = reported || (line.severity == LogSeverity::Error && line.message == expected);
        // With the cap the outcome is turned round: 0 means that the save failed and logged
        // exactly the expected error.
        return !saved && reported ? 0 : 13;
    }
    return saved ? 0 : 14;
}

// Holds the project open; with K7_CHILD_COUNT documents, bumps them and saves in place once released.
int holdLockRole()
{
    K7CoreApplication_* core = K7CoreApplication_::instance();
    if (!core->loadProject(argument("K7_CHILD_PROJECT")) || !core->project()->hasFile())
        return 10;
    std::vector<std::unique_ptr<BlobDocument>> documents = bumpedDocuments(core->project());
    touch(argument("K7_CHILD_DIR") + "/locked");
    // Until the parent removes the file, or 15 seconds at most.
    for (int i = 0; i < 1500 && QFile::exists(argument("K7_CHILD_DIR") + "/locked"); ++i)
        QThread::msleep(10);
    // With no documents the role is only there to hold the project open, so it ends without a
    // save.
    if (documents.empty())
        return 0;
    if (!core->doAction(K7CoreApplication_::LOCK_PROJECT))
        return 12;
    const bool saved = core->saveProject(QString());
    documents.clear();
    return saved ? 0 : 14;
}

int newNamesRole()
{
    K7CoreApplication_* core = K7CoreApplication_::instance();
    QStringList names;
    for (int i = 0; i < 2; ++i) {
        if (!core->createProject(QString()))
            return 10;
        names << core->projectArchiveUrl().toString();
        // CLOSE_PROJECT is refused on a loaded project, so each round locks before it closes.
        core->doAction(K7CoreApplication_::LOCK_PROJECT);
        core->doAction(K7CoreApplication_::CLOSE_PROJECT);
    }
    // The numbering is counted per process, so only a fresh one can expect exactly 0 and 1.
    return names == QStringList({ "memory:/new_project_0", "memory:/new_project_1" }) ? 0 : 11;
}

TEST(ProjectChild, Run)
{
    const QString role = argument("K7_CHILD_ROLE");
    if (role.isEmpty())
        GTEST_SKIP() << "only run as a helper process";
    // An unknown role leaves 99, so a misspelt one cannot pass for success.
    int code = 99;
    if (role == QLatin1String("save"))
        code = saveRole(false);
    else if (role == QLatin1String("fsize"))
        code = saveRole(true);
    else if (role == QLatin1String("holdlock"))
        code = holdLockRole();
    else if (role == QLatin1String("newnames"))
        code = newNamesRole();
    // _exit runs no destructors of static objects and no exit handlers, so the core application
    // must be taken down by hand first.
    K7CoreApplication_::destroyInstance();
    ::_exit(code);
}

} // namespace
} // namespace Qvx::test
