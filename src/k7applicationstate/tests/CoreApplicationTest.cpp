/*
 * Drives the core application through its life and checks the signals, states, log lines and
 * return values that come out. recordSignals gathers the signals in one list of names and taken()
 * empties it, so an expectation covers just what happened since the list was last emptied. A
 * project goes from closed to loaded to locked and back to closed; closing and saving need the
 * locked state, so the tests lock first. The application is a singleton: a test that needs an
 * untouched run destroys it, fetches a new instance and has to connect again.
 */
#include "ProjectTestSupport.h"
#include "archive/src/MemoryArchive.h"
#include "data/src/Object.h"
#include "k7applicationstate/src/SessionResourceContainer.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMetaMethod>

namespace Qvx::test {
namespace {

using App = K7CoreApplication_;

class CoreApplicationTest : public CoreFixture
{
protected:
    // The names of the signals the core application emits, in emission order.
    void recordSignals(App* app)
    {
        // Builds one slot per signal. The lambda keeps the bare pointer to the name, which is fine
        // for the string literals passed here because they live as long as the program.
        const auto on = [this](const char* name) { return [this, name] { emitted << QString::fromLatin1(name); }; };
        QObject::connect(app, &App::mainLoopStarted, on("mainLoopStarted"));
        QObject::connect(app, &App::applicationStarted, on("applicationStarted"));
        QObject::connect(app, &App::applicationAboutToQuit, on("applicationAboutToQuit"));
        QObject::connect(app, &App::mainLoopAboutToQuit, on("mainLoopAboutToQuit"));
        // The flags become part of the entry, so a plain new project shows up as
        // "projectOpened(0)".
        QObject::connect(
            app, &App::projectOpened, [this](int flags) { emitted << QStringLiteral("projectOpened(%1)").arg(flags); });
        QObject::connect(app, &App::projectAboutToLock, on("projectAboutToLock"));
        QObject::connect(app, &App::projectUnlocked, on("projectUnlocked"));
        // Project and state are read during the emission. "projectAboutToClose(1,2)" thus means
        // that the project is still set and the state is 2, PROJECT_LOCKED.
        QObject::connect(app, &App::projectAboutToClose, [this, app] {
            // Listeners still see the project, locked.
            emitted << QStringLiteral("projectAboutToClose(%1,%2)").arg(app->project() != nullptr).arg(app->state());
        });
        QObject::connect(
            app, &App::projectAboutToSave, [this](const QString&) { emitted << QStringLiteral("projectAboutToSave"); });
        QObject::connect(app, &App::projectSaved, on("projectSaved"));
    }
    // Hands out the list and leaves an empty one behind in the same step.
    QStringList taken() { return std::exchange(emitted, {}); }

    QStringList emitted;
};

TEST_F(CoreApplicationTest, SignalsKeepTheirDeclarationOrder)
{
    // Starting at methodOffset() leaves out the signals inherited from QObject. The meta object
    // lists signals in the order of their declaration, so moving, renaming or retyping one fails
    // the comparison.
    const QMetaObject* meta = core()->metaObject();
    QStringList declared;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
        if (meta->method(i).methodType() == QMetaMethod::Signal)
            declared << QString::fromLatin1(meta->method(i).methodSignature());
    EXPECT_EQ(declared,
        QStringList({ "loadProjectSettings(Qvx::AbstractArchive,Qvx::ProjectSettings*)", "mainLoopStarted()",
            "applicationStarted()", "applicationAboutToQuit()", "mainLoopAboutToQuit()",
            "projectOpened(Qvx::ProjectOpenedFlags)", "projectAboutToLock()", "projectUnlocked()",
            "projectAboutToClose()", "projectAboutToSave(QString)", "projectSaved()" }));
    // The numeric values are pinned through the key names: 2 is PROJECT_LOCKED as a state but
    // CLOSE_PROJECT as an action.
    EXPECT_STREQ(QMetaEnum::fromType<App::State>().valueToKey(2), "PROJECT_LOCKED");
    EXPECT_STREQ(QMetaEnum::fromType<App::Action>().valueToKey(2), "CLOSE_PROJECT");
}

TEST_F(CoreApplicationTest, PhasesStartOnTheFirstLoopTurnAndEndOnce)
{
    // The start signals come on the first turn of the event loop, so a new instance is made here
    // and connected before any turn can happen.
    App::destroyInstance();
    App* app = App::instance();
    recordSignals(app);
    EXPECT_TRUE(taken().isEmpty()) << "nothing before the event loop turns";
    QCoreApplication::processEvents();
    EXPECT_EQ(taken(), QStringList({ "mainLoopStarted", "applicationStarted" }));
    // The slot is called by name through the meta object, as no event loop really ends here.
    QMetaObject::invokeMethod(app, "aboutToQuit_");
    EXPECT_EQ(taken(), QStringList({ "applicationAboutToQuit", "mainLoopAboutToQuit" }));
    // Destroying an application that has started ends its open phases too, as the next test shows.
    // Here they have already ended, so nothing more may be emitted.
    App::destroyInstance();
    EXPECT_TRUE(taken().isEmpty()) << "the quit pair fires once per run";
}

TEST_F(CoreApplicationTest, StopRequestsSuppressTheStartSignals)
{
    {
        App::destroyInstance();
        App* app = App::instance();
        recordSignals(app);
        // The stop arrives before the first loop turn. Neither phase ever starts, so the
        // destruction has no phase to announce the end of.
        app->requestApplicationStop();
        QCoreApplication::processEvents();
        App::destroyInstance();
        EXPECT_TRUE(taken().isEmpty()) << "a stop before the loop runs: no start signals, nothing to end";
    }
    {
        App* app = App::instance();
        recordSignals(app);
        // This stops the run between the two start signals. mainLoopStarted is out already and
        // applicationStarted is suppressed, so only the main loop phase gets its quit signal.
        QObject::connect(app, &App::mainLoopStarted, app, &App::requestApplicationStop);
        QCoreApplication::processEvents();
        App::destroyInstance();
        EXPECT_EQ(taken(), QStringList({ "mainLoopStarted", "mainLoopAboutToQuit" }));
    }
}

TEST_F(CoreApplicationTest, TransitionTable)
{
    struct Row
    {
        App::State from;
        App::Action action;
        bool result;
        App::State to;
        QStringList signalsEmitted;
    };
    // Covers each action from the loaded and from the locked state. A refused action keeps the
    // state, emits nothing and logs one line.
    const std::vector<Row> rows = {
        { App::PROJECT_LOADED, App::LOCK_PROJECT, true, App::PROJECT_LOCKED, { "projectAboutToLock" } },
        { App::PROJECT_LOADED, App::UNLOCK_PROJECT, false, App::PROJECT_LOADED, {} },
        { App::PROJECT_LOADED, App::CLOSE_PROJECT, false, App::PROJECT_LOADED, {} },
        { App::PROJECT_LOCKED, App::UNLOCK_PROJECT, true, App::PROJECT_LOADED, { "projectUnlocked" } },
        { App::PROJECT_LOCKED, App::LOCK_PROJECT, false, App::PROJECT_LOCKED, {} },
        { App::PROJECT_LOCKED, App::CLOSE_PROJECT, true, App::PROJECT_CLOSED, { "projectAboutToClose(1,2)" } },
    };
    recordSignals(core());
    for (const Row& row : rows) {
        SCOPED_TRACE(QMetaEnum::fromType<App::Action>().valueToKey(row.action));
        // The next three checks bring the project into the row's starting state from wherever the
        // row before left it. After the first row it is locked, for example, so the second row,
        // which starts from loaded, unlocks it first.
        if (core()->state() == App::PROJECT_CLOSED) {
            ASSERT_TRUE(core()->createProject(QString()));
        }
        if (row.from == App::PROJECT_LOCKED && core()->state() != App::PROJECT_LOCKED) {
            ASSERT_TRUE(core()->doAction(App::LOCK_PROJECT));
        }
        if (row.from == App::PROJECT_LOADED && core()->state() != App::PROJECT_LOADED) {
            ASSERT_TRUE(core()->doAction(App::UNLOCK_PROJECT));
        }
        // The set-up steps emit and may log as well, so both records are emptied before the action
        // under test.
        taken();
        logged(QStringLiteral("Application"));
        EXPECT_EQ(core()->doAction(row.action), row.result);
        EXPECT_EQ(core()->state(), row.to);
        EXPECT_EQ(taken(), row.signalsEmitted);
        EXPECT_EQ(logged(QStringLiteral("Application")),
            row.result ? QStringList() : QStringList({ QStringLiteral("Unexpected transition") }));
    }
    // The last row closed the project. From here each of the three actions must be refused and
    // logged, which gives the 3 lines expected below.
    ASSERT_EQ(core()->state(), App::PROJECT_CLOSED);
    EXPECT_EQ(core()->project(), nullptr);
    for (App::Action action : { App::LOCK_PROJECT, App::UNLOCK_PROJECT, App::CLOSE_PROJECT })
        EXPECT_FALSE(core()->doAction(action));
    EXPECT_EQ(logged(QStringLiteral("Application")).size(), 3);
}

TEST_F(CoreApplicationTest, StopClosesALoadedProjectButLeavesALockedOne)
{
    recordSignals(core());
    ASSERT_TRUE(core()->createProject(QString()));
    EXPECT_EQ(taken(), QStringList({ "projectOpened(0)" }));
    // Closing is only possible from the locked state, so the stop goes through both transitions
    // and emits the signals of both.
    core()->requestApplicationStop();
    EXPECT_EQ(taken(), QStringList({ "projectAboutToLock", "projectAboutToClose(1,2)" }));
    EXPECT_EQ(core()->state(), App::PROJECT_CLOSED);

    // The connections belonged to the old instance, so the new one has to be recorded afresh.
    App::destroyInstance();
    recordSignals(core());
    ASSERT_TRUE(core()->createProject(QString()));
    ASSERT_TRUE(core()->doAction(App::LOCK_PROJECT));
    taken();
    core()->requestApplicationStop();
    EXPECT_TRUE(taken().isEmpty()) << "a save in progress keeps its project";
    EXPECT_EQ(core()->state(), App::PROJECT_LOCKED);
}

TEST_F(CoreApplicationTest, NewProjectsAreNumberedInMemoryArchives)
{
    ASSERT_TRUE(core()->createProject(QString()));
    const QString first = core()->projectArchiveUrl().toString();
    EXPECT_TRUE(first.startsWith(QLatin1String("memory:/new_project_"))) << first.toStdString();
    EXPECT_EQ(project()->name(), QStringLiteral("Untitled"));
    EXPECT_FALSE(project()->hasFile());
    ASSERT_TRUE(core()->doAction(App::LOCK_PROJECT));
    ASSERT_TRUE(core()->doAction(App::CLOSE_PROJECT));
    ASSERT_TRUE(core()->createProject(QString()));
    // Earlier tests in the same process may have made projects, so the first number is not known.
    // It is cut out of the name, and only the step is checked: after "memory:/new_project_4" the
    // next must be "memory:/new_project_5".
    const int number = first.mid(first.lastIndexOf('_') + 1).toInt();
    EXPECT_EQ(core()->projectArchiveUrl().toString(), QStringLiteral("memory:/new_project_%1").arg(number + 1));
}

TEST_F(CoreApplicationTest, FirstNewProjectsOfARunAreZeroAndOne)
{
    // A helper process starts with an untouched counter. Its role ends with 0 only if the two
    // names were numbered 0 and 1.
    EXPECT_EQ(runChild(QStringLiteral("newnames"), QProcessEnvironment()).exitCode, 0);
}

TEST_F(CoreApplicationTest, ProjectsThatCannotLoadLeaveTheStateClosed)
{
    recordSignals(core());
    // A missing template, a missing file and a null archive must all fail the same way: false, no
    // project left behind and not even a projectOpened signal.
    EXPECT_FALSE(core()->createProject(path("missing-template.tlp")));
    EXPECT_FALSE(core()->loadProject(path("missing.tlp")));
    EXPECT_FALSE(core()->openArchiveProject(nullptr));
    EXPECT_EQ(core()->state(), App::PROJECT_CLOSED);
    EXPECT_EQ(core()->project(), nullptr);
    EXPECT_TRUE(taken().isEmpty());
}

TEST_F(CoreApplicationTest, SavesNeedALockedProjectAndPickTheirMode)
{
    // Refused because no project is open at all. The three saves after createProject are refused
    // for another reason: the project is loaded but not locked.
    EXPECT_FALSE(core()->saveProject(path("a.tlp")));
    ASSERT_TRUE(core()->createProject(QString()));
    addDocuments(2, 64);
    EXPECT_FALSE(core()->saveProject(path("a.tlp")));
    EXPECT_FALSE(core()->saveProjectCopy(path("a.tlp")));
    EXPECT_FALSE(core()->saveProjectToArchive(std::make_unique<MemoryArchive>(QStringLiteral("x"))));
    EXPECT_TRUE(logged(QStringLiteral("Project")).isEmpty()) << "refused without logging";
    ASSERT_TRUE(core()->doAction(App::LOCK_PROJECT));
    // The project is locked by now, so what is refused here is the template without a path.
    EXPECT_FALSE(core()->saveTemplate(QString(), Object()));

    recordSignals(core());
    const QString file = path("a.tlp");
    // The project has lived in memory until now, so its first save to a file picks the full mode.
    EXPECT_TRUE(core()->saveProject(file));
    EXPECT_TRUE(
        logged(QStringLiteral("Project")).contains(QStringLiteral("Saving project to '%1' in mode full").arg(file)));
    EXPECT_EQ(taken(), QStringList({ "projectAboutToSave", "projectSaved" }));
    // An empty path means the project's own file, which already holds the project, so the mode is
    // incremental. Naming that same file outright, as the next save does, gives the same result.
    EXPECT_TRUE(core()->saveProject(QString()));
    EXPECT_TRUE(logged(QStringLiteral("Project"))
                    .contains(QStringLiteral("Saving project to '%1' in mode incremental").arg(file)));
    EXPECT_TRUE(core()->saveProject(file));
    EXPECT_TRUE(logged(QStringLiteral("Project"))
                    .contains(QStringLiteral("Saving project to '%1' in mode incremental").arg(file)));
    // Passing 0 asks for the incremental mode, even though b.tlp is a new file. The save also
    // moves the project: b.tlp is its file from now on.
    EXPECT_TRUE(core()->saveProject(path("b.tlp"), 0));
    EXPECT_TRUE(logged(QStringLiteral("Project"))
                    .contains(QStringLiteral("Saving project to '%1' in mode incremental").arg(path("b.tlp"))));
    EXPECT_EQ(project()->filePath(), path("b.tlp"));
    // A copy picks incremental as well, but the project stays with b.tlp, as the archive URL shows
    // at the end.
    EXPECT_TRUE(core()->saveProjectCopy(path("c.tlp")));
    EXPECT_TRUE(logged(QStringLiteral("Project"))
                    .contains(QStringLiteral("Saving project copy to '%1' in mode incremental").arg(path("c.tlp"))));
    EXPECT_EQ(core()->projectArchiveUrl(), QUrl::fromLocalFile(path("b.tlp")));
}

TEST_F(CoreApplicationTest, SettingsLogFileAndSessionResources)
{
    ProjectSettings settings;
    settings.normalMapFormat = 1;
    // Settings may be set while no project is open. They wait in the application until the next
    // project takes them over.
    core()->setProjectSettings(settings);
    EXPECT_EQ(core()->projectSettings()->normalMapFormat, 1);
    ASSERT_TRUE(core()->createProject(QString()));
    EXPECT_EQ(project()->settings(), core()->projectSettings());
    ASSERT_TRUE(core()->doAction(App::LOCK_PROJECT));
    ASSERT_TRUE(core()->doAction(App::CLOSE_PROJECT));
    EXPECT_TRUE(core()->projectSettings()->isEmpty()) << "closing forgets the pending settings";

    // Reading settings is left to the listeners of this signal, which fill the object they are
    // handed. This one sets only exportUrl, so meshUrl must come back without a value.
    QObject::connect(core(), &App::loadProjectSettings,
        [](const AbstractArchive& archive, ProjectSettings* out) { out->exportUrl = archive.url(); });
    MemoryArchive archive(QStringLiteral("settings"));
    const ProjectSettings read = core()->readProjectSettings(archive);
    EXPECT_EQ(read.exportUrl, archive.url());
    EXPECT_FALSE(read.meshUrl.has_value());

    EXPECT_EQ(QFileInfo(core()->logFilePath()).fileName(), QStringLiteral("log.txt"));
    logError(QStringLiteral("Somewhere"), QStringLiteral("a line for the log file"));
    // The file is read while the application still runs, so the line must have reached it without
    // waiting for a shutdown.
    QFile file(core()->logFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("a line for the log file"));

    struct FakeContainer : SessionResourceContainer
    {
        explicit FakeContainer(int* made)
            : made(made)
        {
        }
        WeakRef<AbstractResource> importResource(Owner<AbstractResource>) override
        {
            // Counts the calls that reach this container, which tells a reused container from one
            // made anew for each import.
            ++imports;
            return {};
        }
        int* made;
        int imports = 0;
    };
    int made = 0;
    FakeContainer* last = nullptr;
    // The factory refers to locals of this test, so it has to be taken out again before they go.
    // The container is handed to the caller; last only borrows it and must not outlive it.
    App::setSessionContainerFactory([&made, &last](const QString& name) {
        EXPECT_EQ(name, QStringLiteral("session"));
        ++made;
        auto container = std::make_unique<FakeContainer>(&made);
        last = container.get();
        return container;
    });
    // The first import makes the container and the second finds it there, so made ends at 1 while
    // imports ends at 2.
    core()->importSessionResource({});
    core()->importSessionResource({});
    App::setSessionContainerFactory({});
    EXPECT_EQ(made, 1) << "one container for the run";
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->imports, 2);
}

} // namespace
} // namespace Qvx::test
