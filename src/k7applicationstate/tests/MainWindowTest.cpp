#include "GuiFixture.h"
#include "k7applicationstate/src/CloseListener.h"
#include "k7applicationstate/src/CustomToolBar.h"
#include "k7applicationstate/src/K7PaintProject.h"
#include "k7applicationstate/src/ProjectFileNames.h"

#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLockFile>
#include <QMenu>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

namespace Qvx::test {
namespace {

using Window = K7MainWindow;

QByteArray stored(const QString& key)
{
    QSettings settings;
    settings.beginGroup(Window::settingsGroup());
    return settings.value(key).toByteArray();
}

QStringList texts(const QMenu* menu)
{
    QStringList out;
    for (const QAction* action : menu->actions())
        out << (action->isSeparator() ? QStringLiteral("|") : action->text());
    return out;
}

class MainWindowTest : public GuiFixture
{
protected:
    QDockWidget* addDock(const QString& title, int modes, Qt::DockWidgetArea area = Qt::RightDockWidgetArea)
    {
        auto* label = new QLabel(title);
        label->setWindowTitle(title);
        label->setObjectName(title);
        return gui()->addDockWidget(area, label, modes);
    }
};

TEST_F(MainWindowTest, AvailabilityIsTheCurrentModeInsideTheDocksModes)
{
    struct Case
    {
        int widget;
        int current;
        bool available;
    };
    for (const Case& c : { Case { 1, 1, true }, Case { 3, 1, true }, Case { 3, 2, true }, Case { 1, 2, false },
             Case { 2, 1, false }, Case { 0, 1, false }, Case { 0, 0, true }, Case { 1, 0, false },
             Case { 1, 3, false }, Case { 3, 3, true } })
        EXPECT_EQ(Window::isAvailable(c.widget, c.current), c.available) << c.widget << " in " << c.current;
}

TEST_F(MainWindowTest, ModesOutsideTheTableAreRefused)
{
    start();
    QSignalSpy modes(window(), &Window::uiModeChanged);
    for (int mode : { 0, 3, 4, -1 }) {
        window()->restoreUIState(Window::UIMode(mode));
        window()->restoreDefaultUIState(Window::UIMode(mode));
        window()->switchToUIMode(Window::UIMode(mode));
        gui()->switchToUIMode(Window::UIMode(mode));
        EXPECT_EQ(window()->uiMode(), Window::EDITION_MODE);
    }
    EXPECT_EQ(modes.count(), 0);
    const QStringList errors = debug_->taken();
    EXPECT_GE(errors.filter("[DBG ERROR][K7 Main Window] Unknown UI mode").size(), 4);
    EXPECT_TRUE(stored("stateIRay").isEmpty());
}

TEST_F(MainWindowTest, NothingIsStoredForAModeNeverLoadedOrWhileHidden)
{
    addDock("Layers", 1);
    window()->storeUIState(); // never loaded
    EXPECT_TRUE(stored("state").isEmpty());
    start();
    window()->hideUI(true);
    window()->storeUIState();
    EXPECT_TRUE(stored("state").isEmpty() == false); // hiding stored the shown arrangement once
    const QByteArray beforeHiding = stored("state");
    window()->close(); // closing while hidden keeps the arrangement from before hiding
    EXPECT_EQ(stored("state"), beforeHiding);
    EXPECT_FALSE(stored("geometry").isEmpty());
    EXPECT_TRUE(stored("stateIRay").isEmpty());
}

// A geometry saved on a larger screen comes back inside this screen's available geometry; one that fits
// comes back as it was.
TEST_F(MainWindowTest, ARestoredGeometryLargerThanTheScreenIsClampedToIt)
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case
    {
        const char* name;
        QRect saved;
        QRect restored;
    };
    const QRect fitting(available.topLeft() + QPoint(20, 30), QSize(640, 480));
    for (const Case& c :
        { Case { "larger than the screen",
              QRect(available.topLeft() + QPoint(100, 50), available.size() + QSize(1000, 800)), available },
            Case { "partly off the screen", QRect(available.right() - 100, available.top() + 100, 640, 480),
                QRect(available.right() + 1 - 640, available.top() + 100, 640, 480) },
            Case { "fitting", fitting, fitting } }) {
        // The bytes a window of that geometry saves, as a session on another screen stored them.
        QWidget saver;
        saver.setGeometry(c.saved);
        QSettings settings;
        settings.beginGroup(Window::settingsGroup());
        settings.setValue(QStringLiteral("geometry"), saver.saveGeometry());
        settings.endGroup();

        window()->restoreGeometry();
        EXPECT_EQ(window()->geometry(), c.restored) << c.name;
        EXPECT_TRUE(available.contains(window()->geometry())) << c.name;
    }
}

TEST_F(MainWindowTest, SavedArrangementsGoToFilesThatHoldTheSettingsBytes)
{
    addDock("Layers", 1);
    start();
    gui()->switchToUIMode(Window::VISUALISATION_MODE);
    QTemporaryDir folder;
    window()->saveUIState(folder.path());
    for (const auto& [key, file] : { std::pair { "state", "defaultwindowuistate.data" },
             std::pair { "stateIRay", "defaultwindowuistateiray.data" } }) {
        QFile written(QDir(folder.path()).filePath(file));
        ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << file;
        EXPECT_EQ(written.readAll(), stored(key)) << file;
        EXPECT_FALSE(stored(key).isEmpty()) << key;
    }
    const QStringList saved = logged("K7 Main Window");
    EXPECT_EQ(saved,
        QStringList({ "UI state saved in " + QDir(folder.path()).absoluteFilePath("defaultwindowuistate.data"),
            "UI state saved in " + QDir(folder.path()).absoluteFilePath("defaultwindowuistateiray.data") }));

    window()->saveUIState(QString()); // nothing at all
    EXPECT_TRUE(logged("K7 Main Window").isEmpty());

    // A folder nobody can create files in: one failure per mode, no success line.
    const QString blocked = QStringLiteral("/sys/devices/system/cpu/possible");
    window()->saveUIState(blocked);
    EXPECT_EQ(logged("K7 Main Window"),
        QStringList({ "Failed to save main window state to file: " + blocked + "/defaultwindowuistate.data",
            "Failed to save main window state to file: " + blocked + "/defaultwindowuistateiray.data" }));
}

TEST_F(MainWindowTest, AShortWriteIsAFailureNotASave)
{
    start();
    // /dev/full opens for writing and refuses every byte; a plain open check would report success.
    if (!QFile::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full";
    QTemporaryDir folder;
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), QDir(folder.path()).filePath("defaultwindowuistate.data")));
    window()->saveUIState(folder.path());
    const QStringList lines = logged("K7 Main Window");
    ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.at(0).startsWith("Failed to save main window state to file: "));
    EXPECT_TRUE(lines.at(1).startsWith("UI state saved in "));
}

TEST_F(MainWindowTest, ClosingAsksTheListenerThenClosesFloatingWidgets)
{
    struct Listener : CloseListener
    {
        bool canClose() override { return answer; }
        bool answer = false;
    } listener;
    QDockWidget* docked = addDock("Docked", 3);
    QDockWidget* floating = addDock("Floating", 3);
    start();
    floating->setFloating(true);
    floating->show();
    docked->show();
    auto* bar = gui()->addCustomToolBar(Qt::TopToolBarArea, "Bar", "bar", 3, 0);
    bar->setFloatable(true);
    bar->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    bar->show();
    ASSERT_TRUE(bar->isFloating());
    gui()->setCloseListener(&listener);

    QSignalSpy aboutToClose(window(), &Window::mainWindowAboutToClose);
    EXPECT_FALSE(window()->close());
    EXPECT_TRUE(window()->isVisible());
    EXPECT_TRUE(stored("geometry").isEmpty());
    EXPECT_EQ(aboutToClose.count(), 0);

    listener.answer = true;
    bool floatingOpenWhenAnnounced = true;
    QObject::connect(
        window(), &Window::mainWindowAboutToClose, [&] { floatingOpenWhenAnnounced = floating->isVisible(); });
    EXPECT_TRUE(window()->close());
    EXPECT_EQ(aboutToClose.count(), 1);
    EXPECT_FALSE(floatingOpenWhenAnnounced);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FALSE(docked->isHidden()); // docked widgets keep their state
    EXPECT_FALSE(stored("geometry").isEmpty());
    EXPECT_FALSE(stored("state").isEmpty());
    EXPECT_TRUE(stored("stateIRay").isEmpty());
    EXPECT_FALSE(window()->close()); // not visible: refused
}

TEST_F(MainWindowTest, TheAreaMenuListsWhatTheModeAllows)
{
    addDock("beta", 3);
    addDock("Alpha", 1);
    addDock("Render", 2);
    start();
    std::unique_ptr<QMenu> menu(window()->createPopupMenu());
    // Code-unit order: capitals first.
    EXPECT_EQ(texts(menu.get()), QStringList({ "Alpha", "History", "beta", "|", "Docks", "Plugins", "Tools", "|" }));
    gui()->switchToUIMode(Window::VISUALISATION_MODE);
    menu.reset(window()->createPopupMenu());
    EXPECT_EQ(texts(menu.get()), QStringList({ "Render", "beta", "|", "Docks", "Plugins", "|" }));
    gui()->hideUI(true);
    menu.reset(window()->createPopupMenu());
    EXPECT_EQ(texts(menu.get()), QStringList({ "Docks", "Plugins", "|" }));
}

TEST_F(MainWindowTest, AStoredGeometryIsRestoredInsteadOfMaximizing)
{
    start();
    // The X server may still be answering the first show, which maximized the window: a state it sends back
    // late maximizes it again, so the normal geometry is asked for again until it has held for two looks in a
    // row (on a loaded machine the answer can come seconds late). sync() takes in everything the server sent.
    int settledLooks = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [this, &settledLooks] {
            QGuiApplication::sync();
            const bool normal = !(window()->windowState() & Qt::WindowMaximized) && window()->size() == QSize(800, 600);
            if (!normal) {
                window()->showNormal();
                window()->setGeometry(100, 120, 800, 600);
            }
            settledLooks = normal ? settledLooks + 1 : 0;
            return settledLooks >= 2;
        },
        20000));
    window()->close();
    destroyGui();
    gui_ = std::make_unique<K7GuiApplication_>();
    start();
    EXPECT_FALSE(window()->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(window()->size(), QSize(800, 600));
}

TEST_F(MainWindowTest, TheTitleFollowsTheOpenProject)
{
    window()->setApplicationTitle(QStringLiteral("Tavrel Limnex 0.1.0"));
    EXPECT_EQ(window()->windowTitle(), "Tavrel Limnex 0.1.0");
    QTemporaryDir folder;
    K7CoreApplication_* core = K7CoreApplication_::instance();
    ASSERT_TRUE(core->createProject(QString()));
    EXPECT_EQ(window()->windowTitle(), "Tavrel Limnex 0.1.0 - Untitled");
    const QString file = QDir(folder.path()).filePath("brick.tlp");
    ASSERT_TRUE(core->doAction(K7CoreApplication_::LOCK_PROJECT));
    ASSERT_TRUE(core->saveProject(file));
    EXPECT_EQ(window()->windowTitle(), "Tavrel Limnex 0.1.0 - brick");
    ASSERT_TRUE(core->doAction(K7CoreApplication_::CLOSE_PROJECT));
    EXPECT_EQ(window()->windowTitle(), "Tavrel Limnex 0.1.0");

    // Held by someone else: the file opens read-only.
    QLockFile held(ProjectFileNames::lockFilePath(file));
    ASSERT_TRUE(held.tryLock(0));
    ASSERT_TRUE(core->loadProject(file));
    EXPECT_EQ(window()->windowTitle(), "Tavrel Limnex 0.1.0 - brick (Read only)");
    ASSERT_TRUE(core->doAction(K7CoreApplication_::LOCK_PROJECT));
    ASSERT_TRUE(core->doAction(K7CoreApplication_::CLOSE_PROJECT));
    EXPECT_EQ(window()->windowTitle(), "Tavrel Limnex 0.1.0");
}

} // namespace
} // namespace Qvx::test
