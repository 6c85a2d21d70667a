/*
 * These tests cover the widgets and helpers through which a user picks one value: combo boxes, a
 * tool button with a menu, a validator for unique names and the remembered folder. A recurring
 * theme is who may cause a signal: values set from code stay silent in the enum combo box, while
 * selecting an action by its data does trigger. The folder test changes process-wide state and the
 * settings file, and puts both back at the end.
 */
#include "WidgetTestWindow.h"
#include "k7widgets/src/ComboBox.h"
#include "k7widgets/src/EnumComboBox.h"
#include "k7widgets/src/LastDirectory.h"
#include "k7widgets/src/ToolButtonMenu.h"
#include "k7widgets/src/UniqueNameValidator.h"
#include "k7widgets/src/WidgetTypes.h"

#include <QAbstractItemView>
#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QHelpEvent>
#include <QMenu>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace Qvx::test {
namespace {

TEST(ComboBox, ShowsItsCurrentTextAsToolTipWhenAsked)
{
    TestWindow window;
    auto* combo = new ComboBox(&window);
    combo->addItems({ QStringLiteral("Linear"), QStringLiteral("sRGB") });
    combo->setCurrentIndex(1);
    ASSERT_TRUE(window.showActive());
    // The rows pair the switch with an explicit tip. With the switch on, the current text "sRGB"
    // is shown; with it off, the explicit "Colour space" is shown instead of the current text.
    const struct
    {
        bool currentTextToolTip;
        QString toolTip;
        bool handled;
        QString shown;
    } rows[] = { { true, QString(), true, QStringLiteral("sRGB") },
        { false, QStringLiteral(""), true, QStringLiteral("sRGB") },
        { false, QStringLiteral("Colour space"), true, QStringLiteral("Colour space") },
        { false, QString(), false, QString() } };
    for (const auto& row : rows) {
        QToolTip::hideText();
        combo->currentTextToolTip = row.currentTextToolTip;
        combo->setToolTip(row.toolTip);
        QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), combo->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(combo, &help);
        // An accepted event alone is not enough: the tip must also be on screen. In the unhandled
        // row the text is not compared.
        EXPECT_EQ(help.isAccepted() && QToolTip::isVisible(), row.handled) << row.shown.toStdString();
        if (row.handled) {
            EXPECT_EQ(QToolTip::text(), row.shown);
        }
    }
    QToolTip::hideText();
}

TEST(EnumComboBox, OnlyTheUsersPickEmits)
{
    // Registration comes first because the list is later read through the property system as an
    // EnumValues variant.
    registerWidgetTypes();
    TestWindow window;
    auto* combo = new EnumComboBox(&window);
    (new QVBoxLayout(&window))->addWidget(combo);
    int emitted = 0;
    QObject::connect(combo, &EnumComboBox::valueChanged, [&] { ++emitted; });
    // The values 0, 3 and 7 differ from the indexes 0, 1 and 2 after the first entry, so a mix-up
    // of index and value shows: "Cubic" is index 2 but value 7.
    const EnumValues values { { QStringLiteral("Nearest"), 0 }, { QStringLiteral("Linear"), 3 },
        { QStringLiteral("Cubic"), 7 } };
    combo->setEnumValues(values);
    EXPECT_EQ(combo->enumValues(), values);
    EXPECT_TRUE(combo->setProperty("value", 7));
    EXPECT_EQ(combo->currentText(), QStringLiteral("Cubic"));
    // No entry has the value 42, so the selection is cleared and value() falls back to 0. As 0 is
    // also the value of "Nearest", the index of -1 is what tells the two cases apart.
    combo->setValue(42);
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_EQ(combo->value(), 0);
    combo->setValue(3);
    // The selected value 3 is missing from the new list. The selection must be dropped rather than
    // stay at index 1, which would now mean "Cubic".
    combo->setEnumValues({ { QStringLiteral("Nearest"), 0 }, { QStringLiteral("Cubic"), 7 } });
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_EQ(combo->value(), 0);
    EXPECT_EQ(combo->property("enumValues").value<EnumValues>().size(), 2);
    EXPECT_EQ(emitted, 0);

    ASSERT_TRUE(window.showActive());
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    // The popup is a window of its own, and a click sent before it is exposed could miss the item.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
    // Row 1 of the shortened list is "Cubic", so the click must give value 7 and the first and
    // only emission.
    const QRect item = view->visualRect(view->model()->index(1, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, item.center());
    EXPECT_EQ(emitted, 1);
    EXPECT_EQ(combo->value(), 7);
}

TEST(ToolButtonMenu, MenuFromTwoActionsAndAClickChoosesTheShownOne)
{
    TestWindow window;
    auto* button = new ToolButtonMenu(&window);
    EXPECT_TRUE(button->property("overrideDisable").toBool());
    // An action group is exclusive by default, so checking one of the two actions unchecks the
    // other.
    QActionGroup group(&window);
    QAction* paint = group.addAction(QStringLiteral("Paint"));
    QAction* erase = group.addAction(QStringLiteral("Erase"));
    paint->setData(1);
    erase->setData(2);
    for (QAction* action : { paint, erase })
        action->setCheckable(true);
    QList<QVariant> triggered;
    QObject::connect(button, &ToolButtonMenu::triggered, [&](const QVariant& v) { triggered.append(v); });

    // A single action needs no menu; it becomes the default at once. The second one creates the
    // menu, and neither addition may trigger anything.
    button->addAction(paint);
    EXPECT_EQ(button->menu(), nullptr);
    EXPECT_EQ(button->defaultAction(), paint);
    button->addAction(erase);
    ASSERT_NE(button->menu(), nullptr);
    EXPECT_EQ(button->menu()->actions(), (QList<QAction*> { paint, erase }));
    EXPECT_TRUE(triggered.isEmpty());

    ASSERT_TRUE(window.showActive());
    ASSERT_FALSE(button->isChecked());
    // The button is unchecked, so the click triggers the shown action and leaves the menu closed.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(button->isChecked());
    EXPECT_TRUE(paint->isChecked());
    EXPECT_EQ(triggered, QList<QVariant> { QVariant(1) });
    EXPECT_EQ(button->menu()->isVisible(), false);
    // On the checked button a press opens the menu at once (in a loop of its own, closed from a timer).
    bool opened = false;
    // The timer is started before the press because the press does not return while the menu is
    // open. The callback notes that the menu is visible and closes it, which lets the press
    // return.
    QTimer::singleShot(100, button, [&] {
        opened = button->menu()->isVisible();
        button->menu()->close();
    });
    QTest::mousePress(button, Qt::LeftButton);
    QTest::mouseRelease(button, Qt::LeftButton);
    EXPECT_TRUE(opened);

    triggered.clear();
    // Selecting by data changes the default action and triggers it, unlike addAction. Data that no
    // action carries, such as 9, returns false.
    EXPECT_TRUE(button->selectActionByData(2));
    EXPECT_EQ(button->defaultAction(), erase);
    EXPECT_EQ(triggered, QList<QVariant> { QVariant(2) });
    EXPECT_EQ(button->currentData(), QVariant(2));
    EXPECT_FALSE(button->selectActionByData(9));
    QAction stranger(QStringLiteral("Stranger"));
    EXPECT_FALSE(button->selectAction(&stranger));

    // Removing the current action falls back to the one that is left, and with a single action the
    // menu goes away again. After the last removal there is no default action, and the data is an
    // invalid variant.
    button->removeAction(erase);
    EXPECT_EQ(button->defaultAction(), paint);
    EXPECT_EQ(button->menu(), nullptr);
    button->removeAction(paint);
    EXPECT_EQ(button->defaultAction(), nullptr);
    EXPECT_FALSE(button->currentData().isValid());
}

// A lone switch (an action of no group) is turned on by one click and off by the next.
TEST(ToolButtonMenu, ALoneCheckableActionIsASwitch)
{
    TestWindow window;
    auto* button = new ToolButtonMenu(&window);
    QAction toggle(QStringLiteral("Switch"));
    toggle.setCheckable(true);
    QList<bool> triggered;
    QObject::connect(&toggle, &QAction::triggered, [&](bool checked) { triggered.append(checked); });
    button->addAction(&toggle);
    ASSERT_TRUE(window.showActive());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(toggle.isChecked());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(toggle.isChecked());
    EXPECT_EQ(triggered, (QList<bool> { true, false }));
    // The action is a local that is destroyed before the window and its button, so it is taken out
    // of the button first.
    button->removeAction(&toggle);
}

TEST(UniqueNameValidator, NumbersNamesInUse)
{
    // A trailing number is counted up until the name is free, and its leading zeros keep the
    // width: 007 passes 008, which is in use, and ends at 009. The "Big" number is the largest
    // signed 64-bit value and still counts up by one. The "Huge" one exceeds 64 bits, so it is
    // left as it is and " 2" is appended.
    const struct
    {
        QString name;
        QSet<QString> names;
        QString expected;
    } rows[] = {
        { "Layer 1", { "Layer 1" }, "Layer 2" },
        { "Fill", { "Layer 1" }, "Fill" },
        { "Fill", { "Fill" }, "Fill 2" },
        { "Layer 09", { "Layer 09" }, "Layer 10" },
        { "Mask 007", { "Mask 007", "Mask 008" }, "Mask 009" },
        { "Big 9223372036854775807", { "Big 9223372036854775807" }, "Big 9223372036854775808" },
        { "Huge 99999999999999999999", { "Huge 99999999999999999999" }, "Huge 99999999999999999999 2" },
    };
    for (const auto& row : rows)
        EXPECT_EQ(makeUniqueName(row.name, row.names), row.expected) << row.name.toStdString();
    // The third argument replaces the space put before a new number, giving "Fill_2".
    EXPECT_EQ(makeUniqueName(QStringLiteral("Fill"), { QStringLiteral("Fill") }, QStringLiteral("_")),
        QStringLiteral("Fill_2"));

    UniqueNameValidator validator;
    validator.setNames({ QStringLiteral("Layer 1") });
    // A name in use is Intermediate, not Invalid, because typing on can still make it unique, as
    // "Layer 1" becomes "Layer 12". A trailing space is Intermediate for a like reason, while a
    // leading one is refused.
    const struct
    {
        QString input;
        QValidator::State state;
    } states[]
        = { { "", QValidator::Intermediate }, { " Layer", QValidator::Invalid }, { "Layer ", QValidator::Intermediate },
              { "Layer 1", QValidator::Intermediate }, { "Layer 2", QValidator::Acceptable } };
    for (const auto& row : states) {
        QString input = row.input;
        int pos = 0;
        EXPECT_EQ(validator.validate(input, pos), row.state) << row.input.toStdString();
    }
    QString input = QStringLiteral("  Layer 1 ");
    // fixup trims first and numbers afterwards: "  Layer 1 " becomes "Layer 1", which is in use,
    // and so "Layer 2".
    validator.fixup(input);
    EXPECT_EQ(input, QStringLiteral("Layer 2"));
    validator.setRegularExpression(QRegularExpression(QStringLiteral("[A-Z][a-z]*")));
    input = QStringLiteral("layer");
    int pos = 0;
    EXPECT_EQ(validator.validate(input, pos), QValidator::Invalid);
}

// A value of the settings file read by crudini rather than by QSettings.
QString settingOnDisk(const QString& section, const QString& key)
{
    QSettings settings;
    // Pending changes must be written out before another process reads the file.
    settings.sync();
    QProcess crudini;
    crudini.start(QStringLiteral("crudini"), { QStringLiteral("--get"), settings.fileName(), section, key });
    crudini.waitForFinished(10000);
    return crudini.exitCode() == 0 ? QString::fromUtf8(crudini.readAllStandardOutput()).trimmed() : QString();
}

TEST(LastDirectory, RemembersTheFolderOfThePickedFile)
{
    const QString documents = QDir::homePath() + QStringLiteral("/Documents");
    setLastDirectorySettings(QString(), documents);
    // With an empty key there is nowhere to store the folder, so the call has no effect and the
    // default is returned, both now and after the key is set.
    rememberDirectory(QStringLiteral("/tmp/ignored.obj")); // no key yet
    EXPECT_EQ(lastDirectory(), documents);

    setLastDirectorySettings(QStringLiteral("resource_import/files_location"), documents);
    EXPECT_EQ(lastDirectory(), documents);
    const QString folder = QDir::homePath() + QStringLiteral("/meshes");
    rememberDirectory(folder + QStringLiteral("/robot.fbx"));
    // An empty path, as a cancelled file dialog returns, must not overwrite the remembered folder.
    rememberDirectory(QString());
    EXPECT_EQ(lastDirectory(), folder);
    if (!QStandardPaths::findExecutable(QStringLiteral("crudini")).isEmpty()) {
        EXPECT_EQ(settingOnDisk(QStringLiteral("resource_import"), QStringLiteral("files_location")), folder);
    }
    // The group is removed and the key reset so that neither a later test nor the next run starts
    // with this folder.
    QSettings().remove(QStringLiteral("resource_import"));
    setLastDirectorySettings(QString(), QString());
}

} // namespace
} // namespace Qvx::test
