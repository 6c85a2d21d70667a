/*
 * Runs the life of the application object: it sets up the shared services, announces the start and
 * end of the main loop, and takes a project from opening through locking and saving to closing.
 * Opening goes through `openProject()` whatever the source, and closing through `closeProject()`,
 * reached by `doAction()` from the locked state. The `phase` number pairs start signals with their
 * matching end signals, and `state` decides which project actions are accepted. The constructor
 * creates only the services that are absent, and the destructor ends those it made, after the
 * project is gone.
 */
#include "k7applicationstate/src/K7CoreApplication.h"

#include "archive/src/AbstractArchive.h"
#include "archive/src/ArchiveRegistry.h"
#include "k7applicationstate/src/K7PaintProject.h"
#include "k7applicationstate/src/ProjectLog.h"
#include "k7applicationstate/src/ProjectResourceKinds.h"
#include "k7applicationstate/src/ResourcesDoc.h"
#include "k7applicationstate/src/SessionResourceContainer.h"
#include "log/src/LogManager.h"
#include "log/src/LogToFile.h"
#include "resources/src/ResourceOrphanage.h"
#include "resources/src/ResourcesManager.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSharedPointer>
#include <QThread>
#include <atomic>
#include <functional>

namespace Qvx {

namespace {
// Set and cleared by the constructor and destructor themselves, so an object built directly also
// becomes the instance if there was none.
K7CoreApplication_* g_instance = nullptr;
// Numbers unnamed projects for the life of the process: `new_project_0`, then `new_project_1`.
// Closing a project does not give its number back.
std::atomic<int> g_newProjectCounter { 0 };

// A static inside a function is built on first use, so a factory can be registered even while
// other globals are still being initialised.
K7CoreApplication_::SessionContainerFactory& sessionContainerFactory()
{
    static K7CoreApplication_::SessionContainerFactory factory;
    return factory;
}

// A save that cannot relocate the project throws; the application reports it and goes on, whatever the
// project is left holding (its log says which file is in place).
bool reportingErrors(const std::function<bool()>& save)
{
    try {
        return save();
    } catch (const std::exception& error) {
        logError(ProjectLog::projectChannel(), QString::fromStdString(error.what()));
    } catch (...) {
        logError(ProjectLog::projectChannel(), ProjectLog::tr("The project could not be saved"));
    }
    return false;
}
} // namespace

struct K7CoreApplication_::Impl_
{
    std::unique_ptr<K7PaintProject> project;
    QString openFailure;
    QSharedPointer<LogToFile> logFile;
    // Changed by `openProject()`, `doAction()`, `closeProject()` and `requestApplicationStop()`;
    // the save methods only read it.
    State state = PROJECT_CLOSED;
    QThread* renderThread = nullptr;
    ProjectSettings projectSettings;
    bool stopRequested = false;
    // 0 is idle, 1 means `mainLoopStarted` has been sent, 2 means `applicationStarted` has been
    // sent as well. `aboutToQuit_()` counts back down.
    int phase = 0;
    std::unique_ptr<SessionResourceContainer> appContainer;
    // The services this instance made, and so ends.
    bool madeLogManager = false;
    bool madeArchiveRegistry = false;
    std::unique_ptr<ResourcesManager_> resourcesManager;
    std::unique_ptr<ResourceOrphanage> orphanage;
};

K7CoreApplication_* K7CoreApplication_::instance()
{
    // The result of `new` is not assigned because the constructor stores itself in `g_instance`.
    if (!g_instance)
        new K7CoreApplication_(); // the process-wide pointer owns it until destroyInstance()
    return g_instance;
}

K7CoreApplication_* K7CoreApplication_::existingInstance()
{
    return g_instance;
}

void K7CoreApplication_::destroyInstance()
{
    // The destructor clears the pointer, so a second call deletes null, which does nothing, and a
    // later `instance()` starts afresh.
    delete g_instance;
}

void K7CoreApplication_::setSessionContainerFactory(SessionContainerFactory factory)
{
    sessionContainerFactory() = std::move(factory);
}

K7CoreApplication_::K7CoreApplication_()
    : impl_(std::make_unique<Impl_>())
{
    // Done first, so that code run by the rest of the constructor finds this object through
    // `instance()` instead of creating another.
    if (!g_instance)
        g_instance = this;
    impl_->logFile = QSharedPointer<LogToFile>::create(QStringLiteral("log.txt"), false);
    // A log manager that already exists is used but not taken over; the flag tells the destructor
    // whether to end it. The archive registry below follows the same rule.
    if (!LogManager_::instance()) {
        LogManager_::createInstance();
        impl_->madeLogManager = true;
    }
    LogManager_::instance()->addDelegate(impl_->logFile, QString());
    if (!ArchiveRegistry::existingInstance()) {
        ArchiveRegistry::createInstance();
        impl_->madeArchiveRegistry = true;
    }
    qRegisterMetaType<AbstractArchive*>("AbstractArchive*");
    if (!ResourcesManager_::instance())
        impl_->resourcesManager = std::make_unique<ResourcesManager_>();
    // Running without an orphanage is allowed: a failure is only logged, and `closeProject()`
    // checks for null before using it.
    if (!ResourceOrphanage::instance()) {
        try {
            impl_->orphanage = ResourceOrphanage::create();
        } catch (const std::exception& exception) {
            ProjectLog::debugError(ProjectLog::applicationChannel(), QString::fromUtf8(exception.what()));
        }
    }
    ProjectResourceKinds::install();
    // Queued, so it runs once the event loop does and not inside the constructor. This gives the
    // creator time to connect to the start signals.
    QMetaObject::invokeMethod(this, "mainLoopStarted_", Qt::QueuedConnection);
    if (QCoreApplication* application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &K7CoreApplication_::aboutToQuit_);
}

K7CoreApplication_::~K7CoreApplication_()
{
    // Sends the end signals still due while everything is alive; after a normal quit the phase is
    // already 0 and nothing is sent twice.
    aboutToQuit_();
    impl_->appContainer.reset();
    impl_->projectSettings = ProjectSettings();
    // The log manager may outlive this object, so the log file is taken off it before being
    // released.
    if (LogManager_* manager = LogManager_::instance())
        manager->removeDelegate(impl_->logFile);
    impl_->logFile.reset();
    {
        // Listeners get no signal of this object, relayed ones included, while the project is
        // being destroyed.
        const QSignalBlocker blocker(this);
        impl_->project.reset();
    }
    // Services end after the session container and the project, both of which hold resources, and
    // in reverse order of creation, with the log manager last.
    impl_->orphanage.reset();
    impl_->resourcesManager.reset();
    if (impl_->madeArchiveRegistry)
        ArchiveRegistry::destroyInstance();
    if (impl_->madeLogManager)
        LogManager_::destroyInstance();
    // Cleared at the end, so code run during the steps above still finds the instance; an extra
    // object leaves the pointer alone.
    if (g_instance == this)
        g_instance = nullptr;
}

void K7CoreApplication_::mainLoopStarted_()
{
    if (impl_->stopRequested)
        return;
    emit mainLoopStarted();
    // Set even if a listener has just asked to stop, so `mainLoopAboutToQuit` will still answer
    // the `mainLoopStarted` already sent. In that case `applicationStarted` is skipped and so is
    // its counterpart.
    impl_->phase = 1;
    if (impl_->stopRequested)
        return;
    emit applicationStarted();
    impl_->phase = 2;
}

// Unwinds the phases in reverse. From 2, the first block lowers the phase to 1 and the second then
// runs too, so both signals go out; from 1 only the second does, and from 0 nothing happens.
void K7CoreApplication_::aboutToQuit_()
{
    if (impl_->phase == 2) {
        emit applicationAboutToQuit();
        impl_->phase = 1;
    }
    if (impl_->phase == 1) {
        emit mainLoopAboutToQuit();
        impl_->phase = 0;
    }
}

void K7CoreApplication_::requestApplicationStop()
{
    // Only a loaded project is locked and closed here. One that is already locked is in use by
    // whoever locked it, for instance for a save, and is left as it is.
    if (impl_->state == PROJECT_LOADED) {
        if (impl_->project) {
            emit projectAboutToLock();
            impl_->state = PROJECT_LOCKED;
        }
        doAction(CLOSE_PROJECT);
    }
    QCoreApplication::quit();
    // Holds back the start signals not yet sent when the stop comes before or during
    // `mainLoopStarted_()`.
    impl_->stopRequested = true;
}

K7CoreApplication_::State K7CoreApplication_::state() const
{
    return impl_->state;
}

// Allowed steps are loaded to locked, locked back to loaded, and locked to closed. Anything else,
// such as closing a project that is loaded but not locked, is logged and answers false without
// changing the state.
bool K7CoreApplication_::doAction(Action action)
{
    const auto unexpected = [] {
        ProjectLog::debugError(ProjectLog::applicationChannel(), QStringLiteral("Unexpected transition"));
        return false;
    };
    const bool held = impl_->project != nullptr;
    switch (impl_->state) {
    case PROJECT_CLOSED:
        return unexpected();
    case PROJECT_LOADED:
        if (action != LOCK_PROJECT)
            return unexpected();
        if (held) {
            // Sent while the state is still loaded, so listeners can finish their work first;
            // unlocking does the reverse and changes the state before its signal.
            emit projectAboutToLock();
            impl_->state = PROJECT_LOCKED;
        }
        return true;
    case PROJECT_LOCKED:
        if (action == UNLOCK_PROJECT) {
            if (held) {
                impl_->state = PROJECT_LOADED;
                emit projectUnlocked();
            }
            return true;
        }
        if (action == CLOSE_PROJECT) {
            if (held)
                closeProject();
            return true;
        }
        return unexpected();
    }
    return false;
}

// Needs a project to be held. The signal goes first, while the project and its documents are still
// whole; then the resources document is emptied, before the project that owns it is destroyed. The
// settings are reset after the project, which was given their address, and `state()` reports
// closed only once all of this is done.
void K7CoreApplication_::closeProject()
{
    emit projectAboutToClose();
    impl_->project->resourcesDocument()->clear();
    if (ResourceOrphanage* orphanage = ResourceOrphanage::instance())
        orphanage->reset();
    impl_->project.reset();
    impl_->projectSettings = ProjectSettings();
    impl_->state = PROJECT_CLOSED;
}

// Call it with no project open: assigning the new one destroys a held project without the signals
// and clean-up of `closeProject()`. Damage to required entries is checked twice, before
// `projectOpened` and again after it, because the listeners of that signal read the documents and
// can bring more damage to light.
bool K7CoreApplication_::openProject(std::unique_ptr<K7PaintProject> project, ProjectOpenedFlags flags)
{
    impl_->openFailure.clear();
    impl_->project = std::move(project);
    // Must run while the project is still held, since it reads its path. The separator closes and
    // reopens the quotes, so entries a and b come out as 'a', 'b' in the message.
    const auto refuseDamaged = [this](const QStringList& damaged) {
        // The documents were made from what could be read, if at all; the file itself is left as it is.
        logError(ProjectLog::projectChannel(),
            ProjectLog::tr("The project '%1' is damaged and was not opened: '%2' cannot be read.")
                .arg(impl_->project->filePath(), damaged.join(QStringLiteral("', '"))));
        impl_->openFailure = ProjectLog::tr("'%1' is damaged").arg(damaged.join(QStringLiteral("', '")));
    };
    if (!impl_->project->load()) {
        // Copied out before the reset, because the reason is held by the project itself.
        impl_->openFailure = impl_->project->loadFailure();
        impl_->project.reset();
        return false;
    }
    if (!impl_->project->requiredDamagedEntries().isEmpty()) {
        // Refused before any document reads anything.
        refuseDamaged(impl_->project->requiredDamagedEntries());
        // Nobody has been told of the project and the state is still closed, so dropping it is
        // enough.
        impl_->project.reset();
        return false;
    }
    // Set before `projectOpened`, so that listeners see a loaded project and `doAction()` accepts
    // a lock.
    impl_->state = PROJECT_LOADED;
    connect(impl_->project.get(), &K7PaintProject::projectAboutToSave, this, &K7CoreApplication_::projectAboutToSave);
    connect(impl_->project.get(), &K7PaintProject::projectSaved, this, &K7CoreApplication_::projectSaved);
    emit projectOpened(flags);
    if (!impl_->project->requiredDamagedEntries().isEmpty()) {
        refuseDamaged(impl_->project->requiredDamagedEntries());
        // Listeners already know the project by now, so it leaves through the regular lock and
        // close, and they receive both signals.
        doAction(LOCK_PROJECT);
        doAction(CLOSE_PROJECT);
        return false;
    }
    // What the damaged entries held is shown as far as it could be read; the file is never written again,
    // and the files saved from it keep those entries marked as damaged.
    if (impl_->project->keepDamagedFile())
        logError(ProjectLog::projectChannel(),
            ProjectLog::tr("The project '%1' is damaged: '%2' cannot be read. It is opened read only.")
                .arg(impl_->project->filePath(), impl_->project->damagedEntries().join(QStringLiteral("', '"))));
    return true;
}

QString K7CoreApplication_::openFailure() const
{
    return impl_->openFailure;
}

bool K7CoreApplication_::createProject(const QString& path)
{
    std::unique_ptr<K7PaintProject> project;
    // A path names a template to start from; only an empty path uses up a number for an unnamed
    // project.
    if (!path.isEmpty())
        project = std::make_unique<K7PaintProject>(path, &impl_->projectSettings, K7PaintProject::FromTemplate());
    else
        project = std::make_unique<K7PaintProject>(QStringLiteral("new_project_%1").arg(g_newProjectCounter++),
            &impl_->projectSettings, K7PaintProject::NewProject());
    // The flags passed on to `projectOpened` are 0 for a created project and 1 for one loaded from
    // a path or an archive.
    return openProject(std::move(project), 0);
}

bool K7CoreApplication_::loadProject(const QString& path)
{
    return openProject(std::make_unique<K7PaintProject>(path, &impl_->projectSettings, K7PaintProject::FromPath()), 1);
}

bool K7CoreApplication_::openArchiveProject(std::unique_ptr<AbstractArchive> archive)
{
    return openProject(std::make_unique<K7PaintProject>(std::move(archive), &impl_->projectSettings), 1);
}

bool K7CoreApplication_::saveProject(const QString& path, std::optional<int> mode)
{
    if (impl_->state != PROJECT_LOCKED || !impl_->project)
        return false;
    if (!mode) {
        const QString current = impl_->project->filePath();
        // Absolute paths are compared, so with /work as current directory, `a` and `/work/a` are
        // the same file and give mode 0. An empty path also gives 0 and any other file 1. A mode
        // passed by the caller skips this choice.
        const bool elsewhere
            = !path.isEmpty() && QFileInfo(path).absoluteFilePath() != QFileInfo(current).absoluteFilePath();
        mode = elsewhere ? 1 : 0;
    }
    return reportingErrors([&] { return impl_->project->save(path, *mode); });
}

bool K7CoreApplication_::saveProjectCopy(const QString& path, std::optional<int> mode)
{
    if (impl_->state != PROJECT_LOCKED || !impl_->project)
        return false;
    // Without a mode this uses 0 whatever the path; unlike `saveProject()`, it does not compare
    // the path with the current file.
    return impl_->project->saveCopy(path, mode.value_or(0));
}

bool K7CoreApplication_::saveTemplate(const QString& path, const Object& material)
{
    if (impl_->state != PROJECT_LOCKED || !impl_->project || path.isEmpty())
        return false;
    return impl_->project->saveTemplate(path, material);
}

bool K7CoreApplication_::saveProjectToArchive(std::unique_ptr<AbstractArchive> archive)
{
    // The archive is taken by value, so it is destroyed on return even when the save is refused.
    if (impl_->state != PROJECT_LOCKED || !impl_->project)
        return false;
    return reportingErrors([&] { return impl_->project->saveToArchive(std::move(archive)); });
}

K7PaintProject* K7CoreApplication_::project() const
{
    return impl_->project.get();
}

QUrl K7CoreApplication_::projectArchiveUrl() const
{
    if (!impl_->project || !impl_->project->archive())
        return QUrl();
    return impl_->project->archive()->url();
}

bool K7CoreApplication_::isProjectModified(QStringList* names) const
{
    return impl_->project && impl_->project->modifiedDocuments(names);
}

ProjectSettings* K7CoreApplication_::projectSettings()
{
    return &impl_->projectSettings;
}

void K7CoreApplication_::setProjectSettings(const ProjectSettings& settings)
{
    // Assigned in place, so pointers handed out by `projectSettings()`, including the one given to
    // the project, stay valid and see the new values.
    impl_->projectSettings = settings;
}

ProjectSettings K7CoreApplication_::readProjectSettings(const AbstractArchive& archive)
{
    ProjectSettings settings;
    // The listeners fill in the settings through the pointer, which refers to a local variable, so
    // they must be connected directly. With no listener the defaults are returned.
    emit loadProjectSettings(archive, &settings);
    return settings;
}

QString K7CoreApplication_::logFilePath() const
{
    return impl_->logFile ? impl_->logFile->fileName() : QString();
}

void K7CoreApplication_::setRenderThread(QThread* thread)
{
    impl_->renderThread = thread;
}

QThread* K7CoreApplication_::renderThread() const
{
    return impl_->renderThread;
}

void K7CoreApplication_::releaseApplicationContainer()
{
    impl_->appContainer.reset();
}

WeakRef<AbstractResource> K7CoreApplication_::importSessionResource(Owner<AbstractResource> owner)
{
    // An empty factory must not be called, since an empty `std::function` throws. After
    // `releaseApplicationContainer()`, the next import makes a new container.
    if (!impl_->appContainer && sessionContainerFactory())
        impl_->appContainer = sessionContainerFactory()(QStringLiteral("session"));
    if (!impl_->appContainer) {
        ProjectLog::debugError(
            ProjectLog::applicationChannel(), QStringLiteral("No session container: the resource is dropped"));
        // `owner` was not handed on, so the resource ends with it and the caller gets an empty
        // reference.
        return {};
    }
    return impl_->appContainer->importResource(std::move(owner));
}

} // namespace Qvx
