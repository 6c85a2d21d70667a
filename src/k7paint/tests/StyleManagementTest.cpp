/*
 * Exercises application-wide styling: which sheet ends up on qApp, what it gives to real widgets,
 * and how the style menu and the widget inspector behave. StyleManagement applies its sheet while
 * being constructed, so each test first puts resources, search paths, host and stored location in
 * place, then creates it and reads the result from qApp or from polished widgets. The sheet on
 * qApp, the stored location and the file dialog hook are shared by the whole process, which is why
 * the fixture resets them around each test. Menu tests go on to trigger the actions, and the
 * inspector and slider tests show real windows and send them mouse events.
 */
#include "k7paint/src/StyleManagement.h"

#include "FakeShellHost.h"
#include "k7applicationstate/src/ApplicationStateResources.h"
#include "k7applicationstate/src/K7GuiApplication.h"
#include "k7paint/src/GuiShellHost.h"
#include "k7paint/src/K7PaintResources.h"
#include "k7paint/src/StartupRegistrations.h"
#include "k7widgets/src/MultiSliders.h"
#include "k7widgets/src/Slider.h"
#include "k7widgets/src/StyleProperties.h"
#include "painteditor/src/DefaultToolResources.h"
#include "painteditor/src/MaterialStackView.h"
#include "painteditor/src/TextureSetView.h"
#include "views/src/GeometryDecalView.h"
#include "views/src/LayerInstanceView.h"
#include "views/src/ViewsResources.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <utility>

using Qvx::StyleManagement;

namespace {

// Each test starts from the default location and leaves no sheet behind.
class StyleFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Must come before a test constructs StyleManagement, because the default location,
        // :/style.qss, is a compiled-in resource.
        Qvx::initK7PaintResources();
        // The constructor honours a stored location, so a leftover one would replace the built-in
        // sheet the tests expect.
        QSettings().remove(StyleManagement::settingsKey());
    }
    void TearDown() override
    {
        // The hook is static and outlives the StyleManagement object of the test that set it.
        StyleManagement::setOpenFileDialog(nullptr);
        QSettings().remove(StyleManagement::settingsKey());
        qApp->setStyleSheet(QString());
    }
    // Writes the sheet into the temporary folder and returns its full path. Opening with WriteOnly
    // truncates, so a second call with the same name replaces the content, which the watching test
    // relies on. The local QFile flushes and closes when it goes out of scope, so the caller finds
    // the complete file.
    QString writeSheet(const QString& name, const QByteArray& content)
    {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return file.fileName();
    }
    // Removed with its files when the fixture is destroyed, which is after TearDown has run.
    QTemporaryDir dir;
};

// The dialog's next answer. chooseFile ignores its arguments and returns this, so a test sets it
// before triggering the load action; an empty string plays a cancelled dialog.
QString g_chosenFile;
QString chooseFile(QWidget*, const QString&, const QString&, const QString&)
{
    return g_chosenFile;
}

} // namespace

TEST_F(StyleFixture, TheBuiltInSheetIsAppliedWithBlueLinks)
{
    StyleManagement style;
    EXPECT_EQ(style.location(), QStringLiteral(":/style.qss"));
    const QString sheet = qApp->styleSheet();
    EXPECT_TRUE(sheet.contains(QStringLiteral("Qvx--LogWindow")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("#333333")));
    EXPECT_FALSE(sheet.contains(QLatin1Char('\n'))); // lines are joined without separators
    EXPECT_EQ(QApplication::palette().color(QPalette::Active, QPalette::Link), QColor(0x1A, 0x8D, 0xFF));
    EXPECT_EQ(QApplication::palette().color(QPalette::Disabled, QPalette::LinkVisited), QColor(0x1A, 0x8D, 0xFF));
    EXPECT_EQ(style.menu(), nullptr);

    // The sheet styles a widget: its background is the theme's.
    QWidget widget;
    // The widget is never shown, so polishing has to be forced before the sheet's colours reach
    // its palette.
    widget.ensurePolished();
    EXPECT_EQ(widget.palette().color(QPalette::Window), QColor(0x33, 0x33, 0x33));
}

TEST_F(StyleFixture, TheSheetGivesThePanelsTheirErrorColourAndIcons)
{
    Qvx::initViewsResources();
    // Sheet images are named through the "style:" search path, so the bundles and the paths are
    // set up before the sheet is applied; otherwise the icons checked below would come out null.
    Qvx::registerStyleSearchPaths();
    StyleManagement style;
    Qvx::LayerInstanceView instances;
    instances.ensurePolished();
    EXPECT_EQ(instances.errorColor(), QColor(0xef, 0x4e, 0x35));

    Qvx::GeometryDecalView decal;
    decal.ensurePolished();
    for (const char* name : { "triangle", "polygon", "element", "uvchunk" }) {
        auto* button = decal.findChild<QToolButton*>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        button->ensurePolished();
        EXPECT_FALSE(button->icon().pixmap(16).isNull()) << name;
        EXPECT_EQ(button->maximumWidth(), 32) << name << ": 16 pixels and the inner margin";
    }
}

TEST_F(StyleFixture, TheSheetSizesTheTextureSetRowsShaderButtonAndDrawsTheStackKinds)
{
    Qvx::initPaintEditorResources();
    Qvx::registerStyleSearchPaths();
    StyleManagement style;
    Qvx::TextureSetView row(nullptr, nullptr, {});
    row.ensurePolished();
    EXPECT_EQ(row.toolShaderMaxWidth(), 120);
    EXPECT_EQ(row.toolShaderPadding(), 25);

    // The icon of a stack row shows the image of its kind: grey ink of the mask and the paint icons, each its
    // own.
    Qvx::MaterialStackView stack;
    stack.resize(168, 31);
    auto* icon = stack.findChild<QLabel*>(QStringLiteral("icon"));
    ASSERT_NE(icon, nullptr);
    // Switches the icon label to a kind, polishes again and grabs the result. Counting pixels
    // lighter than 150 separates the grey ink from the dark theme: #333333 has a lightness of 51
    // and does not count. The image is returned with the count so that two kinds can be compared.
    const auto inkOf = [&](const char* type) {
        Qvx::setStyleProperty(icon, "type", QString::fromLatin1(type));
        stack.ensurePolished();
        const QImage image = icon->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int ink = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ink += QColor(image.pixel(x, y)).lightness() > 150;
        return std::make_pair(ink, image);
    };
    const auto mask = inkOf("mask");
    const auto paint = inkOf("paint");
    EXPECT_GT(mask.first, 10);
    EXPECT_GT(paint.first, 10);
    // Both kinds could pass the ink counts with the same picture; comparing the images rules that
    // out.
    EXPECT_NE(mask.second, paint.second);
}

TEST_F(StyleFixture, TheMenuGoesBeforeHelpAndTracksACustomSheet)
{
    // Declared before the StyleManagement so that it outlives it. The menu is put into this host's
    // window, and the lines of a loaded sheet pass through its rewrite function.
    FakeShellHost host;
    host.rewrite = [](const QString& line) {
        return line.trimmed() == QLatin1String("color: red;") ? QStringLiteral("color: #00ff00;") : line;
    };
    StyleManagement style;
    QMenu* menu = style.createMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->objectName(), QStringLiteral("Style"));
    const QList<QAction*> bar = host.window.menuBar()->actions();
    ASSERT_EQ(bar.size(), 2);
    EXPECT_EQ(bar[0], menu->menuAction());
    EXPECT_EQ(bar[1], host.help->menuAction());

    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 6);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Load StyleSheet"));
    EXPECT_EQ(actions[1]->objectName(), QStringLiteral("RELOAD_STYLE"));
    EXPECT_EQ(actions[1]->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+R")));
    EXPECT_TRUE(actions[2]->isCheckable());
    EXPECT_FALSE(actions[2]->isChecked());
    EXPECT_EQ(actions[3]->text(), QStringLiteral("Reset to default path"));
    EXPECT_TRUE(actions[4]->isSeparator());
    EXPECT_EQ(actions[5]->objectName(), QStringLiteral("DEBUG_UI"));
    EXPECT_EQ(actions[5]->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+I")));
    // With the default location in force there is nothing to reload or reset, so both actions
    // start disabled and become enabled once a custom sheet is loaded.
    EXPECT_FALSE(style.reloadAction()->isEnabled());
    EXPECT_FALSE(style.resetAction()->isEnabled());
    EXPECT_EQ(style.loadAction()->toolTip(), QStringLiteral("Current Stylesheet: default"));

    // A sheet of the user's: rewritten line by line, joined without separators.
    const QString custom = writeSheet(QStringLiteral("mine.qss"), "QLabel {\ncolor: red;\nfont-si\nze: 12px; }\n");
    g_chosenFile = custom;
    StyleManagement::setOpenFileDialog(&chooseFile);
    style.loadAction()->trigger();
    // The break inside "font-si" and "ze: 12px; }" shows the joining: the two lines become
    // "font-size: 12px; }" with nothing inserted. The red line arrives green because the host
    // rewrote it before it was joined.
    EXPECT_EQ(qApp->styleSheet(), QStringLiteral("QLabel {color: #00ff00;font-size: 12px; }"));
    EXPECT_EQ(QSettings().value(StyleManagement::settingsKey()).toString(), custom);
    EXPECT_TRUE(style.reloadAction()->isEnabled());
    EXPECT_TRUE(style.resetAction()->isEnabled());
    EXPECT_EQ(style.loadAction()->toolTip(), QStringLiteral("Current Stylesheet: ") + custom);

    // A cancelled dialog changes nothing; a file that does not exist removes the sheet, keeps the location.
    g_chosenFile.clear();
    style.loadAction()->trigger();
    EXPECT_FALSE(qApp->styleSheet().isEmpty());
    g_chosenFile = dir.filePath(QStringLiteral("gone.qss"));
    style.loadAction()->trigger();
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
    // The failed load did not overwrite the stored location, which still names mine.qss although
    // no sheet is applied now.
    EXPECT_EQ(QSettings().value(StyleManagement::settingsKey()).toString(), custom);

    style.resetAction()->trigger();
    EXPECT_EQ(style.location(), QStringLiteral(":/style.qss"));
    EXPECT_TRUE(qApp->styleSheet().contains(QStringLiteral("Qvx--LogWindow")));
    EXPECT_FALSE(style.reloadAction()->isEnabled());
}

TEST_F(StyleFixture, AWatchedSheetReloadsWhenItChangesAndAMissingOneLeavesNoSheet)
{
    const QString custom = writeSheet(QStringLiteral("watched.qss"), "QLabel { color: #111111; }");
    QSettings().setValue(StyleManagement::settingsKey(), custom);
    StyleManagement style; // without the "style" option: the stored location is in force all the same
    EXPECT_EQ(qApp->styleSheet(), QStringLiteral("QLabel { color: #111111; }"));
    style.createMenu();
    // Watching is switched on before the file is rewritten, so the change to #222222 has to arrive
    // without any call to reload().
    style.watchAction()->setChecked(true);
    writeSheet(QStringLiteral("watched.qss"), "QLabel { color: #222222; }");
    // File change notices are delivered through the event loop, so the test keeps it running until
    // the new colour shows, for at most 5 seconds.
    EXPECT_TRUE(QTest::qWaitFor([] { return qApp->styleSheet().contains(QStringLiteral("#222222")); }, 5000));

    QFile::remove(custom);
    // An explicit reload makes the outcome immediate, so nothing has to be waited for here.
    style.reload();
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
}

TEST_F(StyleFixture, TheApplicationsHostInstallsGradientShorthandsInQtsForm)
{
    const QString custom = writeSheet(QStringLiteral("gradients.qss"),
        "QLabel {\n  background: qlineargradient(bottom top, #3a3a3a 0%, #2b2b2b 100%);\n"
        "  border: none;\n}\n");
    QSettings().setValue(StyleManagement::settingsKey(), custom);
    {
        // StyleManagement is not handed the host, so the host has to exist first for its rewriting
        // to apply. The inner block also destroys all three objects before the settings groups
        // below are removed, so nothing they store is left for later tests.
        Qvx::K7GuiApplication_ gui;
        Qvx::GuiShellHost host(gui);
        StyleManagement style;
        // "bottom top" becomes a line from y1:1 to y2:0 with both x at 0, and the stops 0% and
        // 100% become 0 and 1. The rewritten line loses its two leading spaces, while the
        // untouched border line keeps them.
        EXPECT_EQ(qApp->styleSheet(),
            QStringLiteral("QLabel {background: qlineargradient(x1:0, y1:1, x2:0, y2:0, stop:0 #3a3a3a, "
                           "stop:1 #2b2b2b);  border: none;}"));
    }
    QSettings().remove(Qvx::K7MainWindow::settingsGroup());
    QSettings().remove(QStringLiteral("QuickButtons"));
}

TEST_F(StyleFixture, TheInspectorHighlightsTheWidgetUnderTheMouseAndSwallowsTheClickThatEndsIt)
{
    StyleManagement style;
    style.createMenu();
    QWidget window;
    window.setGeometry(100, 100, 200, 200);
    auto* target = new QLabel(QStringLiteral("target"), &window);
    target->setObjectName(QStringLiteral("inspected"));
    // The label fills the whole window, so the point (50, 50) used for the move and the press lies
    // on it.
    target->setGeometry(0, 0, 200, 200);
    // A dynamic property, set so that the inspector has one to list; the integer 2 is expected in
    // quotes.
    target->setProperty("state", 2);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    style.debugUIAction()->trigger();
    ASSERT_TRUE(style.isInspecting());
    // The event's own global position, not the shared display's cursor (other tests move it).
    QMouseEvent move(QEvent::MouseMove, QPointF(50, 50), QPointF(target->mapToGlobal(QPoint(50, 50))), Qt::NoButton,
        Qt::NoButton, Qt::NoModifier);
    EXPECT_TRUE(QApplication::sendEvent(target, &move)); // consumed
    EXPECT_EQ(target->property("debugUI").toString(), QStringLiteral("true"));
    // The inspector's label is found by its traits: a top-level QLabel that lets input through.
    // The inspected label is a child of the window and so is not among the top-level widgets.
    QLabel* inspector = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->windowFlags().testFlag(Qt::WindowTransparentForInput) && qobject_cast<QLabel*>(top))
            inspector = static_cast<QLabel*>(top);
    ASSERT_NE(inspector, nullptr);
    EXPECT_TRUE(inspector->text().contains(QStringLiteral("<b>Name:</b> inspected")));
    EXPECT_TRUE(inspector->text().contains(QStringLiteral("<b>Class:</b> QLabel")));
    EXPECT_TRUE(inspector->text().contains(QStringLiteral("<li>QWidget (Name: )</li>")));
    EXPECT_TRUE(inspector->text().contains(QStringLiteral("<li>state: \"2\"</li>")));

    // Notes whether a press gets as far as the target's own filters. It returns false, so it
    // observes without consuming anything itself.
    class ClickProbe : public QObject
    {
    public:
        bool pressed = false;
        bool eventFilter(QObject*, QEvent* e) override
        {
            pressed = pressed || e->type() == QEvent::MouseButtonPress;
            return false;
        }
    } probe;
    target->installEventFilter(&probe);
    QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    EXPECT_FALSE(probe.pressed); // consumed by the inspector
    EXPECT_FALSE(style.isInspecting());
    // The marker property is removed rather than set to false, so reading it gives an invalid
    // variant.
    EXPECT_FALSE(target->property("debugUI").isValid());
}

namespace {
// Counts exact matches, so edge pixels blended by antialiasing are left out; callers therefore ask
// for a minimum rather than a precise number.
int pixelsOf(const QImage& image, QColor color)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y) == color;
    return count;
}
} // namespace

TEST_F(StyleFixture, TheSheetGivesTheSliderItsTrackAndTheLockItsSize)
{
    Qvx::initApplicationStateResources();
    Qvx::registerStyleSearchPaths();
    StyleManagement style;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* slider = new Qvx::Slider;
    auto* vector = new Qvx::SliderFloat3;
    vector->setLockerEnabled(true);
    // Adding the widgets to the layout makes the window their parent, and it deletes them when it
    // goes out of scope.
    layout->addWidget(slider);
    layout->addWidget(vector);
    window.resize(300, 300);
    // The handle also turns blue under the pointer, which an earlier test may have left where this window opens.
    window.move(500, 400);
    QCursor::setPos(20, 20);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QWidget* track = slider->track();
    // The pointer was moved away, but the track learns of it through events, so wait until it no
    // longer counts as hovered.
    ASSERT_TRUE(QTest::qWaitFor([track] { return !track->underMouse(); }, 5000));
    EXPECT_EQ(track->height(), 14);
    EXPECT_EQ(vector->lock()->width(), vector->lock()->height());
    EXPECT_LE(vector->lock()->width(), 16);
    EXPECT_GT(pixelsOf(vector->lock()->grab().toImage(), QColor(0xc8, 0xc8, 0xc8)), 10); // the padlock

    // The handle turns blue while pressed.
    slider->setValue(50);
    const QColor accent(0x1A, 0x8D, 0xFF);
    // No accent pixels before the press means that those counted after it come from the press. The
    // press goes to half the track's width at y 7, the middle of the 14 pixel height checked
    // above.
    EXPECT_EQ(pixelsOf(track->grab().toImage(), accent), 0);
    QTest::mousePress(track, Qt::LeftButton, Qt::NoModifier, QPoint(track->width() / 2, 7));
    EXPECT_GT(pixelsOf(track->grab().toImage(), accent), 20);
    QTest::mouseRelease(track, Qt::LeftButton, Qt::NoModifier, QPoint(track->width() / 2, 7));
}
