#pragma once

#include "k7applicationstate/src/ProjectSettings.h"
#include "resources/src/Owner.h"
#include "resources/src/WeakRef.h"

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class QThread;

namespace Qvx {

class AbstractArchive;
class AbstractResource;
class K7PaintProject;
class Object;
class SessionResourceContainer;

using ProjectOpenedFlags = int;

// The one object of the process that owns the open project and the services that outlive projects. It
// moves through three phases (idle, main loop running, application started) and holds the project state
// machine: closed, loaded or locked. Saves require the locked state; closing always passes through it.
//
// Main thread only; its signals are emitted synchronously. `instance()` creates it when absent, so a test
// or a harness can call it on a bare QApplication; start-up creates it the same way.
class K7CoreApplication_ : public QObject
{
    Q_OBJECT

public:
    enum State
    {
        PROJECT_CLOSED = 0,
        PROJECT_LOADED = 1,
        PROJECT_LOCKED = 2,
    };
    Q_ENUM(State)
    enum Action
    {
        LOCK_PROJECT = 0,
        UNLOCK_PROJECT = 1,
        CLOSE_PROJECT = 2,
    };
    Q_ENUM(Action)

    static K7CoreApplication_* instance();
    // Null when none exists; never creates one.
    static K7CoreApplication_* existingInstance();
    static void destroyInstance();

    K7CoreApplication_();
    ~K7CoreApplication_() override;

    Q_INVOKABLE Qvx::K7CoreApplication_::State state() const;
    Q_INVOKABLE bool doAction(Qvx::K7CoreApplication_::Action action);

    bool createProject(const QString& path);
    bool loadProject(const QString& path);
    // Why the last project that failed to open was refused, in the user's words ("not a project file",
    // "the file is cut short", "'paint/document.bin' is damaged"); empty after an open that succeeded.
    QString openFailure() const;
    bool openArchiveProject(std::unique_ptr<AbstractArchive> archive);
    // Never throws: a save or relocation that fails is logged and answers false.
    bool saveProject(const QString& path, std::optional<int> mode = std::nullopt);
    bool saveProjectCopy(const QString& path, std::optional<int> mode = std::nullopt);
    bool saveTemplate(const QString& path, const Object& material);
    bool saveProjectToArchive(std::unique_ptr<AbstractArchive> archive);

    K7PaintProject* project() const;
    QUrl projectArchiveUrl() const;
    bool isProjectModified(QStringList* names) const;
    ProjectSettings* projectSettings();
    void setProjectSettings(const ProjectSettings& settings);
    ProjectSettings readProjectSettings(const AbstractArchive& archive);
    QString logFilePath() const;
    void setRenderThread(QThread* thread);
    QThread* renderThread() const;
    // Imported into the application's "session" container, made on first use.
    WeakRef<AbstractResource> importSessionResource(Owner<AbstractResource> owner);
    // Drops the "session" container and the resources in it, at tear-down before the threads are joined;
    // nothing when none was made.
    void releaseApplicationContainer();

    using SessionContainerFactory = std::function<std::unique_ptr<SessionResourceContainer>(const QString& name)>;
    static void setSessionContainerFactory(SessionContainerFactory factory);

signals:
    void loadProjectSettings(const Qvx::AbstractArchive& archive, Qvx::ProjectSettings* settings);
    void mainLoopStarted();
    void applicationStarted();
    void applicationAboutToQuit();
    void mainLoopAboutToQuit();
    void projectOpened(const Qvx::ProjectOpenedFlags& flags);
    void projectAboutToLock();
    void projectUnlocked();
    void projectAboutToClose();
    void projectAboutToSave(QString url);
    void projectSaved();

public slots:
    void requestApplicationStop();

private slots:
    void mainLoopStarted_();
    void aboutToQuit_();

private:
    bool openProject(std::unique_ptr<K7PaintProject> project, ProjectOpenedFlags flags);
    void closeProject();

    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

using K7CoreApplication = K7CoreApplication_;

} // namespace Qvx
