#include "painteditor/src/KeyboardHelper.h"

#include "OverlayFrame.h"
#include "k7settings/src/ShortcutSettings.h"

#include <QAction>
#include <QApplication>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace Qvx {
namespace {

class KeyboardHelperTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registry = std::make_unique<ShortcutSettings_>();
        QSettings settings(dir.filePath("shortcuts.ini"), QSettings::IniFormat);
        settings.beginGroup(QStringLiteral("Shortcuts"));
        registry->load(settings);
        for (const auto& [name, key] : { std::pair<const char*, QKeySequence>("FRAME", QKeySequence("Alt+F")),
                 std::pair<const char*, QKeySequence>("SAVE", QKeySequence("Ctrl+S")) }) {
            auto* action = new QAction(QString::fromLatin1(name), &owner);
            action->setObjectName(QString::fromLatin1(name));
            registry->registerAction(action, key, QString::fromLatin1(name).toLower());
        }
        registry->registerMouseShortcut("CAMERA_ROTATE", "Camera rotate", Qt::AltModifier, Qt::LeftButton, 0);
        registry->registerMouseShortcut(
            "SNAP_CAMERA_ROTATE", "Camera snap rotate", Qt::AltModifier | Qt::ShiftModifier, Qt::LeftButton, 0);
        registry->registerMouseShortcut("CAMERA_ZOOM", "Camera zoom", Qt::AltModifier, Qt::RightButton, 0);
    }

    QTemporaryDir dir;
    QObject owner;
    std::unique_ptr<ShortcutSettings_> registry;
};

} // namespace

TEST_F(KeyboardHelperTest, HeldCombinationsShowTheirHintsAfterHalfASecond)
{
    KeyboardHelper helper;
    QSignalSpy updates(&helper, &KeyboardHelper::update);

    // A tap shorter than the delay shows nothing and asks for no redraw.
    helper.onKeyState(Qt::AltModifier, 0);
    QTest::qWait(300);
    helper.onKeyState(Qt::NoModifier, 0);
    QTest::qWait(350);
    EXPECT_TRUE(helper.lines().isEmpty());
    EXPECT_EQ(updates.count(), 0);

    // The delay counts from the first combination: a second one does not restart it.
    helper.onKeyState(Qt::AltModifier, 0);
    QTest::qWait(300);
    helper.onKeyState(Qt::AltModifier, Qt::Key_S);
    helper.onKeyState(Qt::AltModifier, 0);
    QTest::qWait(300);
    // Everything that continues the held keys: Alt+Shift+Left too.
    EXPECT_EQ(helper.lines(),
        QStringList({ "Alt+F\tframe", "", "Alt+Left\tCamera rotate", "Alt+Right\tCamera zoom",
            "Alt+Shift+Left\tCamera snap rotate" }));
    EXPECT_EQ(updates.count(), 1);

    // While shown, a new combination replaces the hints at once.
    helper.onKeyState(Qt::AltModifier | Qt::ShiftModifier, 0);
    EXPECT_EQ(helper.lines(), QStringList({ "Alt+Shift+Left\tCamera snap rotate" }));
    EXPECT_EQ(updates.count(), 2);

    // The keypad flag is no modifier: releasing the rest hides the box.
    helper.onKeyState(Qt::KeypadModifier, 0);
    EXPECT_TRUE(helper.lines().isEmpty());
    EXPECT_EQ(updates.count(), 3);
    helper.onKeyState(Qt::NoModifier, 0);
    EXPECT_EQ(updates.count(), 3) << "nothing was shown";

    // A focus change hides the hints, and so does the viewer.
    helper.onKeyState(Qt::ControlModifier, 0);
    QTest::qWait(600);
    EXPECT_EQ(helper.lines(), QStringList({ "Ctrl+S\tsave", "" }));
    emit qApp->focusChanged(nullptr, nullptr);
    EXPECT_TRUE(helper.lines().isEmpty());
    helper.onKeyState(Qt::ControlModifier, 0);
    helper.hide();
    QTest::qWait(600);
    EXPECT_TRUE(helper.lines().isEmpty()) << "hiding stops the delay";
}

TEST_F(KeyboardHelperTest, WithTheSettingOffNothingShows)
{
    KeyboardHelper helper;
    helper.setEnabledCheck([] { return false; });
    QSignalSpy updates(&helper, &KeyboardHelper::update);
    helper.onKeyState(Qt::AltModifier, 0);
    QTest::qWait(600);
    EXPECT_TRUE(helper.lines().isEmpty());
    EXPECT_EQ(updates.count(), 0);
}

// The box over the viewer's lower-left corner: translucent dark grey over the scene, light text in it, the
// first line lowest.
TEST_F(KeyboardHelperTest, TheBoxSitsInTheLowerLeftCorner)
{
    constexpr int width = 400, height = 200;
    OverlayFrame frame(width, height, 4u);
    if (!frame.isValid())
        GTEST_SKIP() << frame.error().toStdString();
    QWidget viewer;
    viewer.resize(width, height);
    auto helper = std::make_unique<KeyboardHelper>();
    const auto draw = [&](OglUtils::OglContextData& context) { helper->draw(&viewer, context); };

    helper->onKeyState(Qt::AltModifier, 0);
    QTest::qWait(300);
    frame.paint({ 1.f, 1.f, 1.f, 1.f }, draw);
    EXPECT_EQ(frame.at(2, height - 3), 255) << "nothing before the delay";

    QTest::qWait(300);
    frame.paint({ 1.f, 1.f, 1.f, 1.f }, draw);
    const int lines = helper->lines().size();
    ASSERT_EQ(lines, 5);
    // 40 at alpha 150 over white.
    const int grey = (40 * 150 + 255 * 105 + 127) / 255;
    const int boxHeight = 20 * lines + 10;
    EXPECT_NEAR(frame.at(2, height - 3), grey, 2);
    EXPECT_NEAR(frame.at(2, height - boxHeight + 1), grey, 2);
    EXPECT_EQ(frame.at(2, height - boxHeight - 2), 255) << "the box is 20 n + 10 high";
    EXPECT_EQ(frame.at(width - 3, height - 3), 255);
    // Light text on the lowest line ("Alt+F frame", its baseline 10 pixels over the bottom) and on the
    // third, the empty line has none.
    const auto lightIn = [&](int top, int bottom) {
        int light = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 10; x < 60; ++x)
                light += frame.at(x, y) > grey + 40 ? 1 : 0;
        return light;
    };
    EXPECT_GT(lightIn(height - 25, height - 10), 5);
    EXPECT_EQ(lightIn(height - 45 + 4, height - 30 - 2), 0);
    EXPECT_GT(lightIn(height - 65, height - 50), 5);

    // Released: nothing more is drawn; the texture goes with the helper while the context is current.
    helper->onKeyState(Qt::NoModifier, 0);
    frame.paint({ 1.f, 1.f, 1.f, 1.f }, draw);
    EXPECT_EQ(frame.at(2, height - 3), 255);
    helper.reset();
}

} // namespace Qvx
