#include "k7paint/src/ViewerPluginRegistration.h"
#include "k7settings/src/ShortcutSettings.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Stands in for the paint editor: creates each plug-in at once with its world and keeps it.
struct FakeEditor
{
    using World = int;
    using PluginBase = QObject;

    QObject* registerPlugin(std::function<std::unique_ptr<QObject>(int&)> factory)
    {
        plugins.push_back(factory(world));
        return plugins.back().get();
    }

    int world = 7;
    std::vector<std::unique_ptr<QObject>> plugins;
};

class FakeManipulatorEditor : public QObject
{
    Q_OBJECT
public:
    explicit FakeManipulatorEditor(int world)
        : world(world)
    {
    }
    int world = 0;
    int toggles = 0, increases = 0, decreases = 0;
public slots:
    void toggleManipulatorVisibility() { ++toggles; }
    void increaseManipulatorSize() { ++increases; }
    void decreaseManipulatorSize() { ++decreases; }
};

class FakeOverlay : public QObject
{
    Q_OBJECT
};

} // namespace

TEST(ViewerPluginRegistration, OneKeyReachesTheThreeManipulatorEditors)
{
    FakeEditor editor;
    // As start-up does: the shortcut settings know the main window before the actions are registered.
    Qvx::ShortcutSettings_ shortcuts;
    QWidget window;
    shortcuts.setHostWidget(&window);
    Qvx::ManipulatorActions actions;
    EXPECT_EQ(actions.showHideManipulator->objectName(), QStringLiteral("SHOW_HIDE_MANIPULATOR"));
    EXPECT_TRUE(actions.showHideManipulator->text().isEmpty()) << "the label is the settings page's";
    EXPECT_EQ(actions.showHideManipulator->shortcut(), QKeySequence(Qt::Key_Q));
    EXPECT_EQ(actions.increaseManipulatorSize->objectName(), QStringLiteral("INCREASE_SIZE_MANIPULATOR"));
    EXPECT_EQ(actions.decreaseManipulatorSize->objectName(), QStringLiteral("DECREASE_SIZE_MANIPULATOR"));
    EXPECT_EQ(actions.showHideManipulator->parent(), nullptr);

    std::vector<FakeManipulatorEditor*> editors;
    for (int i = 0; i < 3; ++i)
        editors.push_back(Qvx::registerViewerPlugin<FakeManipulatorEditor>(
            editor, [](int& world) { return std::make_unique<FakeManipulatorEditor>(world); }, &actions));
    auto* overlay
        = Qvx::registerViewerPlugin<FakeOverlay>(editor, [](int&) { return std::make_unique<FakeOverlay>(); });
    ASSERT_EQ(editor.plugins.size(), 4u);
    EXPECT_EQ(editor.plugins.back().get(), overlay);
    EXPECT_EQ(editors[0]->world, 7);

    // The default keys, pressed in the window the settings attached the actions to.
    EXPECT_EQ(window.actions(),
        QList<QAction*>({ actions.showHideManipulator.get(), actions.increaseManipulatorSize.get(),
            actions.decreaseManipulatorSize.get() }));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // No window manager under the test display: make the window the active one by hand.
    QApplication::setActiveWindow(&window);
    QTest::keyClick(&window, Qt::Key_Q);
    QTest::keyClick(&window, Qt::Key_Plus);
    QTest::keyClick(&window, Qt::Key_Plus);
    QTest::keyClick(&window, Qt::Key_Minus);
    for (FakeManipulatorEditor* e : editors) {
        EXPECT_EQ(e->toggles, 1);
        EXPECT_EQ(e->increases, 2);
        EXPECT_EQ(e->decreases, 1);
    }
}

#include "ViewerPluginRegistrationTest.moc"
