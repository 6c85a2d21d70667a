// The bindings page inside the real preferences dialog, driven as the user drives it.
#include "SettingsTestSupport.h"
#include "k7settings/src/SettingsManager.h"
#include "k7settings/src/ShortcutSettings.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace Qvx::test {
namespace {

// Puts a registry with two actions, a mouse shortcut and a hold key into a shown dialog, and feeds
// key and mouse events to its rows. Rows are found by their description text and their parts by
// object name.
class ShortcutPageTest : public SettingsFixture
{
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        dialog_ = std::make_unique<SettingsManager_>();
        registry_ = std::make_unique<ShortcutSettings_>();
        // Added before the bindings are registered, as at a start: the dialog loads the page from
        // the emptied store, and the registrations then bring their defaults.
        dialog_->addSettings(registry_.get());
        // The object name is the identifier of the action in the registry and its key in the
        // settings file, where "OTHER" is read back below.
        export_.setObjectName("EXPORT_ALL_CHANNELS");
        other_.setObjectName("OTHER");
        registry_->registerAction(&export_, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E), "Export textures");
        registry_->registerAction(&other_, QKeySequence(Qt::CTRL | Qt::Key_O), "Other");
        registry_->registerMouseShortcut("STENCIL_PAN", "Stencil pan", Qt::NoModifier, Qt::MiddleButton, Qt::Key_S);
        registry_->registerModifier("CONTINUE_ACTION", Qt::Key_A, "Resume previous stroke");
        showDialog();
    }
    // Shown and active, so that the row being edited gets the keyboard focus.
    void showDialog()
    {
        dialog_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog_.get()));
        dialog_->activateWindow();
        // activateWindow() is a request that the window system may turn down, so the application
        // is told directly as well. The wait ends after 2 seconds; without an active window the
        // line edit could not get the focus.
        QApplication::setActiveWindow(dialog_.get());
        ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == dialog_.get(); }, 2000));
    }
    void TearDown() override
    {
        // Both go here and not with the fixture's members, because the two actions are declared
        // last and would be destroyed first, while the registry still exists.
        registry_.reset();
        dialog_.reset();
        SettingsFixture::TearDown();
    }
    QWidget* row(const QString& description) const
    {
        // The description label sits directly in its row, so its parent is the row. The other
        // helpers use the result unchecked, so the description has to exist.
        for (QLabel* label : dialog_->findChildren<QLabel*>("description"))
            if (label->text() == description)
                return label->parentWidget();
        ADD_FAILURE() << "no row " << description.toStdString();
        return nullptr;
    }
    template <typename T> T* part(const QString& description, const char* name) const
    {
        return row(description)->findChild<T*>(name);
    }
    // The edit button is a toggle, so the row must not be in editing already or the click would
    // end it.
    QLineEdit* startEditing(const QString& description)
    {
        QTest::mouseClick(part<QToolButton>(description, "edit"), Qt::LeftButton);
        auto* edit = part<QLineEdit>(description, "lineEdit");
        EXPECT_TRUE(edit->isVisible());
        EXPECT_TRUE(QTest::qWaitFor([edit] { return edit->hasFocus(); }, 2000));
        return edit;
    }
    QString bindingText(const QString& description) const { return part<QLabel>(description, "binding")->text(); }
    QPushButton* okButton() const
    {
        return dialog_->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok);
    }
    QAction* rowAction(const QString& description, const QString& text) const
    {
        // The row's commands are attached to the binding label as actions. The result is null when
        // none has this text.
        for (QAction* action : part<QLabel>(description, "binding")->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }

    std::unique_ptr<SettingsManager_> dialog_;
    std::unique_ptr<ShortcutSettings_> registry_;
    QAction export_ { "Export" };
    QAction other_ { "Other" };
};

TEST_F(ShortcutPageTest, ThePageListsTheRowsInRegistrationOrderUnderTheirSections)
{
    // findChildren() does not follow the layout, so the map sorts the labels by their height in
    // the dialog, which mapTo() gives whatever their parent is. Two labels at one height would
    // leave a single entry.
    QMap<int, QString> texts; // by the place on the page, top to bottom
    for (QLabel* label : dialog_->findChildren<QLabel*>()) {
        if (label->property("header").toBool() || label->objectName() == "description")
            texts.insert(label->mapTo(dialog_.get(), QPoint()).y(), label->text());
    }
    EXPECT_EQ(texts.values(),
        QStringList({ "Actions", "Export textures", "Other", "Mouse shortcuts", "Stencil pan", "Modifiers shortcuts",
            "Resume previous stroke" }));
    EXPECT_EQ(bindingText("Stencil pan"), "S+Middle");
    // The binding is still its default, so there is nothing to reset.
    EXPECT_FALSE(rowAction("Export textures", "Reset to default")->isEnabled());
    EXPECT_EQ(dialog_->windowTitle(), "Tavrel Limnex");
    EXPECT_EQ(dialog_->size(), QSize(600, 400));
}

TEST_F(ShortcutPageTest, CtrlThenSBindsAtThePressOfS)
{
    QLineEdit* edit = startEditing("Other");
    // A modifier alone is shown as an unfinished "Ctrl+" and keeps the row editing.
    QTest::keyPress(edit, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), "Ctrl+");
    EXPECT_TRUE(edit->isVisible());
    QTest::keyPress(edit, Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(edit->isVisible()) << "the capture ends the editing";
    EXPECT_EQ(other_.shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    EXPECT_EQ(bindingText("Other"), "Ctrl+S");
    EXPECT_TRUE(rowAction("Other", "Reset to default")->isEnabled());
    // The releases arrive after the line edit is hidden, and the value stored below is still
    // Ctrl+S.
    QTest::keyRelease(edit, Qt::Key_S, Qt::ControlModifier);
    QTest::keyRelease(edit, Qt::Key_Control);

    // OK stores it; a registry of the next start gives it back.
    QTest::mouseClick(okButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog_->isVisible());
    EXPECT_EQ(storedText("Shortcuts", "OTHER"), "Ctrl+S");
    registry_.reset();
    QAction next("Other");
    next.setObjectName("OTHER");
    ShortcutSettings_ restarted;
    std::unique_ptr<QSettings> settings(SettingsManager_::settingsFor(&restarted));
    // Loaded while no action is registered: the stored Ctrl+S waits under "OTHER" and wins over
    // the default Ctrl+O passed at the registration.
    restarted.load(*settings);
    restarted.registerAction(&next, QKeySequence(Qt::CTRL | Qt::Key_O), "Other");
    EXPECT_EQ(next.shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
}

TEST_F(ShortcutPageTest, AMouseRowTakesTheClickWithTheHeldKey)
{
    QLineEdit* edit = startEditing("Stencil pan");
    // A mouse event carries modifiers but no ordinary key, so S has to be remembered from this
    // press until the click comes.
    QTest::keyPress(edit, Qt::Key_S);
    EXPECT_TRUE(edit->isVisible()) << "a key press keeps a mouse row editing";
    QTest::mousePress(edit, Qt::RightButton);
    EXPECT_FALSE(edit->isVisible());
    QTest::keyRelease(edit, Qt::Key_S);
    EXPECT_EQ(bindingText("Stencil pan"), "S+Right");
    int key = 0, button = 0;
    Qt::KeyboardModifiers modifiers;
    registry_->mouseShortcut("STENCIL_PAN", key, modifiers, button);
    EXPECT_EQ(key, int(Qt::Key_S));
    EXPECT_EQ(button, int(Qt::RightButton));
    EXPECT_TRUE(rowAction("Stencil pan", "Reset to default")->isEnabled());

    edit = startEditing("Stencil pan");
    QTest::keyPress(edit, Qt::Key_S);
    QTest::keyRelease(edit, Qt::Key_S);
    // Alt comes with the click itself and needs no key press before it.
    QTest::mousePress(edit, Qt::LeftButton, Qt::AltModifier);
    EXPECT_EQ(bindingText("Stencil pan"), "Alt+Left") << "S was released before the click";

    // In an action row a click does nothing.
    edit = startEditing("Other");
    QTest::mousePress(edit, Qt::LeftButton);
    EXPECT_TRUE(edit->isVisible());
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_FALSE(edit->isVisible());
    EXPECT_EQ(other_.shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    EXPECT_TRUE(dialog_->isVisible()) << "Escape ended the editing, not the dialog";
    edit = startEditing("Other");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_FALSE(edit->isVisible());
    EXPECT_TRUE(dialog_->isVisible()) << "Return ended the editing without accepting the dialog";
    EXPECT_EQ(other_.shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
}

TEST_F(ShortcutPageTest, ConflictsWarnOnBothRowsAndBlockOk)
{
    // Ctrl+K is free when the first row takes it, so OK stays enabled; the second row taking it
    // too creates the conflict, and each tooltip names the other row.
    QTest::keyClick(startEditing("Export textures"), Qt::Key_K, Qt::ControlModifier);
    EXPECT_TRUE(okButton()->isEnabled());
    QTest::keyClick(startEditing("Other"), Qt::Key_K, Qt::ControlModifier);
    EXPECT_TRUE(part<QLabel>("Other", "warning")->isVisible());
    EXPECT_TRUE(part<QLabel>("Export textures", "warning")->isVisible());
    EXPECT_EQ(part<QLabel>("Other", "warning")->toolTip(), "Export textures");
    EXPECT_EQ(part<QLabel>("Export textures", "warning")->toolTip(), "Other");
    EXPECT_FALSE(okButton()->isEnabled());
    EXPECT_EQ(dialog_->findChild<QLabel*>("errorMessage")->text(),
        "One or several errors have been found in Shortcuts settings");
    EXPECT_FALSE(dialog_->findChild<QLabel*>("errorIcon")->pixmap(Qt::ReturnByValue).isNull());

    // Changing one back clears both warnings and the banner.
    QTest::keyClick(startEditing("Other"), Qt::Key_O, Qt::ControlModifier);
    EXPECT_FALSE(part<QLabel>("Other", "warning")->isVisible());
    EXPECT_FALSE(part<QLabel>("Export textures", "warning")->isVisible());
    EXPECT_TRUE(okButton()->isEnabled());
    EXPECT_EQ(dialog_->findChild<QLabel*>("errorMessage")->text(), "");

    // A hold key on S conflicts with a click holding S, until the hold key changes.
    QTest::keyClick(startEditing("Resume previous stroke"), Qt::Key_S);
    EXPECT_TRUE(part<QLabel>("Stencil pan", "warning")->isVisible());
    EXPECT_FALSE(okButton()->isEnabled());
    rowAction("Resume previous stroke", "Reset to default")->trigger();
    EXPECT_FALSE(part<QLabel>("Stencil pan", "warning")->isVisible());
    EXPECT_TRUE(okButton()->isEnabled());
}

TEST_F(ShortcutPageTest, OneRowIsEditedAtATimeAndBackspaceClears)
{
    startEditing("Export textures");
    QLineEdit* second = startEditing("Other");
    EXPECT_FALSE(part<QLineEdit>("Export textures", "lineEdit")->isVisible());
    EXPECT_TRUE(part<QLabel>("Export textures", "binding")->isVisible());
    // Backspace is not taken as a key to bind: it empties the binding and ends the editing.
    QTest::keyClick(second, Qt::Key_Backspace);
    EXPECT_FALSE(second->isVisible());
    EXPECT_TRUE(other_.shortcut().isEmpty());
    EXPECT_EQ(bindingText("Other"), "");
    rowAction("Other", "Reset to default")->trigger();
    EXPECT_EQ(bindingText("Other"), "Ctrl+O");
    // A second click on the same edit button ends the editing without change.
    QLineEdit* edit = startEditing("Export textures");
    QTest::mouseClick(part<QToolButton>("Export textures", "edit"), Qt::LeftButton);
    EXPECT_FALSE(edit->isVisible());
}

TEST_F(ShortcutPageTest, ResetAllAsksFirst)
{
    // Emptied first, so that a refused and a confirmed reset can be told apart.
    rowAction("Export textures", "Clear")->trigger();
    rowAction("Resume previous stroke", "Clear")->trigger();
    auto* resetAll = dialog_->findChild<QPushButton*>("reset_all_shortcuts");
    QString text;
    // Armed before the click, which does not return while the box is open. The box is matched by
    // name here.
    answerNextBox(QMessageBox::Cancel, "shortcuts_message_box", &text);
    QTest::mouseClick(resetAll, Qt::LeftButton);
    EXPECT_EQ(text, "Are you sure you want to reset all the action and mouse shortcuts to their default value?");
    EXPECT_TRUE(export_.shortcut().isEmpty());
    answerNextBox(QMessageBox::Ok, "shortcuts_message_box");
    QTest::mouseClick(resetAll, Qt::LeftButton);
    EXPECT_EQ(export_.shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    // The reset covers the hold keys as well as the actions.
    EXPECT_TRUE(registry_->modifierBindingMatches("CONTINUE_ACTION", Qt::Key_A));
}

TEST_F(ShortcutPageTest, CancelBringsTheStoredValuesBack)
{
    QLineEdit* edit = startEditing("Other");
    QTest::keyClick(edit, Qt::Key_J, Qt::ControlModifier);
    QTest::mouseClick(okButton(), Qt::LeftButton);
    // OK has stored Ctrl+J and hidden the dialog. Ctrl+L and Ctrl+P below are not stored, so
    // Cancel brings back Ctrl+J for one action and the default for the other, which had not been
    // changed before the OK.
    showDialog();
    edit = startEditing("Other");
    QTest::keyClick(edit, Qt::Key_L, Qt::ControlModifier);
    edit = startEditing("Export textures");
    QTest::keyClick(edit, Qt::Key_P, Qt::ControlModifier);
    dialog_->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
    EXPECT_EQ(other_.shortcut(), QKeySequence(Qt::CTRL | Qt::Key_J));
    EXPECT_EQ(export_.shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
}

} // namespace
} // namespace Qvx::test
