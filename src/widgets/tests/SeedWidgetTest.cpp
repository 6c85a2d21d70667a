/*
 * Drives an in-place edit button, and a random seed widget built around it, with simulated mouse
 * and key input. The button hides the widget it edits (a label here, the Random button in the seed
 * widget) and shows a number field instead; ending the edit commits the number and brings the
 * widget back. Signal spies keep apart the changes reported during an edit and the commits, and
 * check that setValue emits nothing. Losing the focus also ends an edit, so the windows are shown
 * and made active before input is sent. The last test applies the application's style sheet and
 * checks the resulting pixel sizes.
 */
#include "k7widgets/tests/WidgetTestWindow.h"
#include "widgets/src/EditionButtonPlugin.h"
#include "widgets/src/RandomSeedWidget.h"

#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStyleOptionSpinBox>
#include <QToolButton>
#include <cstdlib>
#include <gtest/gtest.h>

namespace Qvx::test {
namespace {

// A plug-in beside the label it edits, in a shown window.
struct PluginWindow
{
    PluginWindow()
    {
        auto* layout = new QHBoxLayout(&window);
        label = new QLabel(QStringLiteral("shown"), &window);
        plugin = new EditionButtonPlugin(&window);
        layout->addWidget(label);
        layout->addWidget(plugin);
        plugin->setEditedWidget(label);
    }
    QToolButton* button() const { return plugin->findChild<QToolButton*>(QStringLiteral("editButton")); }
    QDoubleSpinBox* field() const { return plugin->findChild<QDoubleSpinBox*>(); }
    // Keys go straight to the field. Opening the edit selects the old number, so the typed text
    // replaces it.
    void type(const QString& text) const { QTest::keyClicks(field(), text); }

    // The label and the plug-in are Qt children of the window, which deletes them; the two raw
    // pointers are valid as long as this struct lives.
    TestWindow window;
    QLabel* label;
    EditionButtonPlugin* plugin;
};

TEST(EditionButtonPlugin, TheButtonSwapsInAFieldThatCommitsWhenTheEditEnds)
{
    PluginWindow w;
    ASSERT_TRUE(w.window.showActive(QRect(100, 100, 300, 40)));
    ASSERT_NE(w.button(), nullptr);
    EXPECT_EQ(w.button()->toolTip(), QStringLiteral("Set value"));
    EXPECT_TRUE(w.button()->isEnabled());
    EXPECT_FALSE(w.field()->isVisible());
    QSignalSpy commits(w.plugin, &EditionButtonPlugin::commitValue);
    QSignalSpy changes(w.plugin, &EditionButtonPlugin::valueChanged);

    // Escape ends the edit by taking the focus: the typed value is committed, not cancelled.
    QTest::mouseClick(w.button(), Qt::LeftButton);
    EXPECT_TRUE(w.field()->isVisible());
    EXPECT_FALSE(w.label->isVisible());
    EXPECT_TRUE(w.field()->hasFocus());
    // The whole number is selected when the field opens; otherwise the typed digits would be added
    // to "0.00".
    EXPECT_EQ(w.field()->findChild<QLineEdit*>()->selectedText(), QStringLiteral("0.00"));
    // A comma is accepted as the decimal separator and shown as a point.
    w.type(QStringLiteral("1,5"));
    EXPECT_DOUBLE_EQ(w.plugin->value(), 1.5);
    EXPECT_EQ(w.field()->text(), QStringLiteral("1.5"));
    QTest::keyClick(w.field(), Qt::Key_Escape);
    ASSERT_EQ(commits.count(), 1);
    EXPECT_DOUBLE_EQ(commits.at(0).at(0).toDouble(), 1.5);
    EXPECT_FALSE(w.button()->isChecked());
    EXPECT_FALSE(w.field()->isVisible());
    EXPECT_TRUE(w.label->isVisible());
    // How many intermediate changes the typing reports is left open; just the commits are counted
    // exactly.
    EXPECT_GE(changes.count(), 1);

    // Return commits once, though leaving edit mode takes the focus as well.
    QTest::mouseClick(w.button(), Qt::LeftButton);
    w.type(QStringLiteral("2"));
    QTest::keyClick(w.field(), Qt::Key_Return);
    ASSERT_EQ(commits.count(), 2);
    EXPECT_DOUBLE_EQ(commits.at(1).at(0).toDouble(), 2);
    EXPECT_TRUE(w.label->isVisible());

    // Without an edited widget there is nothing to swap the field with, so the button is disabled.
    w.plugin->setEditedWidget(nullptr);
    EXPECT_FALSE(w.button()->isEnabled());
}

TEST(EditionButtonPlugin, EachArrowClickCommitsAndSetValueIsSilent)
{
    PluginWindow w;
    ASSERT_TRUE(w.window.showActive(QRect(100, 100, 300, 40)));
    w.plugin->setRange(0, 10);
    w.plugin->setSingleStep(0.5);
    w.plugin->setValue(2);
    QSignalSpy commits(w.plugin, &EditionButtonPlugin::commitValue);
    QSignalSpy changes(w.plugin, &EditionButtonPlugin::valueChanged);
    // With two decimals the last one is worth 0.01 and a tenth of it 0.001. The difference of
    // 0.0004 is below that, so the value stays at 2.
    w.plugin->setValue(2.0004);
    EXPECT_DOUBLE_EQ(w.plugin->value(), 2) << "below a tenth of the last decimal";
    w.plugin->setValue(2.5);
    EXPECT_DOUBLE_EQ(w.plugin->value(), 2.5);
    EXPECT_EQ(commits.count(), 0);
    EXPECT_EQ(changes.count(), 0);

    QTest::mouseClick(w.button(), Qt::LeftButton);
    QDoubleSpinBox* field = w.field();
    // The place of the up arrow depends on the style, so the style is asked for its rectangle. The
    // option is filled by hand because the spin box's own initStyleOption is protected.
    QStyleOptionSpinBox option;
    option.initFrom(field);
    option.rect = field->rect();
    option.subControls = QStyle::SC_All;
    option.frame = true;
    const QRect up = field->style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, field);
    QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, up.center());
    QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, up.center());
    // Two steps of 0.5 from 2.5. Each click changes and commits at once, without waiting for the
    // edit to end.
    EXPECT_DOUBLE_EQ(w.plugin->value(), 3.5);
    EXPECT_EQ(changes.count(), 2);
    ASSERT_EQ(commits.count(), 2);
    EXPECT_DOUBLE_EQ(commits.at(1).at(0).toDouble(), 3.5);

    // With no decimals a typed point is dropped.
    w.plugin->setPrecision(0);
    field->selectAll();
    w.type(QStringLiteral("3."));
    EXPECT_EQ(field->text(), QStringLiteral("3"));
}

TEST(RandomSeedWidget, APressDrawsASeedAndTypingReportsEveryKeystroke)
{
    TestWindow window;
    auto* layout = new QHBoxLayout(&window);
    auto* seed = new RandomSeedWidget(&window);
    layout->addWidget(seed);
    ASSERT_TRUE(window.showActive(QRect(100, 100, 300, 40)));
    EXPECT_EQ(seed->objectName(), QStringLiteral("RandomSeedWidget"));
    auto* random = seed->findChild<QToolButton*>(QStringLiteral("button"));
    ASSERT_NE(random, nullptr);
    EXPECT_EQ(random->text(), QStringLiteral("Random"));
    ASSERT_EQ(seed->findChild<EditionButtonPlugin*>(QStringLiteral("editionPlugin")), seed->editionPlugin());
    auto* edit = seed->editionPlugin()->findChild<QToolButton*>(QStringLiteral("editButton"));
    // The Random button stretches over the free width and the edit button sits to its right. The
    // edit button is nested inside the plug-in, so its position is mapped into the seed widget
    // before the comparison.
    EXPECT_GT(random->width(), 4 * edit->width()) << "the button takes the spare width";
    EXPECT_GE(edit->mapTo(seed, QPoint()).x(), random->geometry().right());
    EXPECT_EQ(seed->value(), 0);

    // The seed comes on the press, from the C library's generator reduced to the int range.
    QSignalSpy spy(seed, &RandomSeedWidget::valueChanged);
    // Seeding twice with the same number makes the generator repeat itself: the first draw
    // predicts the seed, the second is made by the widget. The widget must draw exactly once for
    // the two to match. The remainder lies between 0 and 2147483646, so a drawn seed is not
    // negative.
    std::srand(7);
    const int expected = std::rand() % 2147483647;
    std::srand(7);
    QTest::mousePress(random, Qt::LeftButton);
    // Checked between press and release to show that the press draws the seed; the release must
    // not draw another.
    ASSERT_EQ(spy.count(), 1);
    QTest::mouseRelease(random, Qt::LeftButton);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), expected);
    EXPECT_EQ(seed->value(), expected);
    EXPECT_GE(expected, 0);

    spy.clear();
    seed->setValue(42);
    EXPECT_EQ(seed->value(), 42);
    EXPECT_EQ(spy.count(), 0);

    QTest::mouseClick(edit, Qt::LeftButton);
    EXPECT_FALSE(random->isVisible());
    QDoubleSpinBox* field = seed->editionPlugin()->findChild<QDoubleSpinBox*>();
    EXPECT_EQ(field->text(), QStringLiteral("42"));
    QTest::keyClicks(field, QStringLiteral("123"));
    // The first key replaces the selected 42, so the field reads 1, 12 and 123 in turn. Every
    // keystroke is reported as a seed before Return is pressed.
    ASSERT_EQ(spy.count(), 3);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 1);
    EXPECT_EQ(spy.at(1).at(0).toInt(), 12);
    EXPECT_EQ(spy.at(2).at(0).toInt(), 123);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(random->isVisible());
    EXPECT_EQ(seed->value(), 123);

    // The largest seed fits; the field takes no more.
    seed->setValue(2147483647);
    // The field works in doubles, which hold the largest int exactly, so nothing is lost on the
    // way back.
    EXPECT_EQ(seed->value(), 2147483647);
}

TEST(RandomSeedWidget, TheShippedSheetMakesOneFourteenPixelRow)
{
    // Search paths are shared by the whole process, so this one is added only if it is missing.
    // The last check of the test resolves an image through it.
    if (!QDir::searchPaths(QStringLiteral("style")).contains(QStringLiteral(":/")))
        QDir::addSearchPath(QStringLiteral("style"), QStringLiteral(":/"));
    // The sheet is read from the source tree at run time, so the tree has to be present where the
    // test runs.
    QFile file(QStringLiteral(LIMNEX_SOURCE_DIR "/src/k7paint/resources/style.qss"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    TestWindow window;
    auto* layout = new QHBoxLayout(&window);
    auto* seed = new RandomSeedWidget(&window);
    layout->addWidget(seed);
    window.setStyleSheet(QString::fromUtf8(file.readAll()));
    ASSERT_TRUE(window.showActive(QRect(100, 100, 300, 40)));
    auto* random = seed->findChild<QToolButton*>(QStringLiteral("button"));
    auto* edit = seed->editionPlugin()->findChild<QToolButton*>(QStringLiteral("editButton"));
    // 14 pixels of content inside every button's 1-pixel border and 3-pixel vertical padding; the edit button
    // pads its 7 pixels by 2 at either side.
    EXPECT_EQ(random->height(), 14 + 2 * (3 + 1));
    EXPECT_EQ(edit->height(), 14 + 2 * (3 + 1));
    EXPECT_EQ(edit->width(), 7 + 2 * (2 + 1));
    EXPECT_TRUE(QFile::exists(QStringLiteral("style:ImagesGUI/type.svg")));
}

} // namespace
} // namespace Qvx::test
