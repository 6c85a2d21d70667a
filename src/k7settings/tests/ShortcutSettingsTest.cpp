/*
 * Checks the shortcut registry without the dialog: how action, mouse and hold-key bindings are
 * shown, compared for conflicts, matched against input events, saved, and upgraded from older
 * stores. Several tests write texts into the settings file, load a registry from it and then
 * register bindings, in that order, because a stored value waits for the registration with its
 * identifier and wins over the default given there. Results are read from the registry, from the
 * actions, or from the file after a save. A second registry loaded from the same file plays the
 * next start of the application.
 */
#include "k7settings/src/ShortcutSettings.h"

#include "SettingsTestSupport.h"
#include "k7settings/src/ActionBinding.h"
#include "k7settings/src/DefaultShortcuts.h"
#include "k7settings/src/ModifierBinding.h"
#include "k7settings/src/MouseBinding.h"
#include "k7settings/src/SettingsConstants.h"
#include "k7settings/src/ShortcutKeys.h"
#include "log/tests/RecordingDelegate.h"

#include <QAction>
#include <QLabel>
#include <QMouseEvent>
#include <QProcess>
#include <QSignalSpy>
#include <QWheelEvent>
#include <QWidget>
#include <memory>
#include <vector>

namespace Qvx::test {
namespace {

class ShortcutSettingsTest : public SettingsFixture
{
protected:
    // A registry made as start-up makes it: loaded from the store's "Shortcuts" group before any registration.
    std::unique_ptr<ShortcutSettings_> loadedRegistry()
    {
        auto registry = std::make_unique<ShortcutSettings_>();
        QSettings settings;
        settings.beginGroup(QStringLiteral("Shortcuts"));
        registry->load(settings);
        return registry;
    }
    void save(ShortcutSettings_& registry)
    {
        QSettings settings;
        settings.beginGroup(QStringLiteral("Shortcuts"));
        registry.save(settings);
        // Puts the values in the file now; QSettings may otherwise keep them in memory for a
        // while, and crudini would read the old text.
        settings.sync();
    }
    // The fixture owns the action, and the pointer stays valid when the vector grows because the
    // vector holds pointers too. The object name is the identifier the registry binds it by; a
    // second call with the same identifier makes a second action.
    QAction* action(const QString& identifier)
    {
        actions_.push_back(std::make_unique<QAction>(identifier));
        actions_.back()->setObjectName(identifier);
        return actions_.back().get();
    }
    // Triggers the row action `text` ("Clear", "Reset to default") of the row described as `row`.
    void triggerRowAction(ShortcutSettings_& registry, const QString& row, const QString& text)
    {
        // Goes from the description label to its row and from there to the binding label, which
        // carries the commands. A missing row or command ends in the failure below.
        for (QLabel* description : registry.widget()->findChildren<QLabel*>(QStringLiteral("description"))) {
            if (description->text() != row)
                continue;
            auto* binding = description->parentWidget()->findChild<QLabel*>(QStringLiteral("binding"));
            for (QAction* entry : binding->actions())
                if (entry->text() == text) {
                    entry->trigger();
                    return;
                }
        }
        ADD_FAILURE() << "no row action " << text.toStdString() << " for " << row.toStdString();
    }
    // The actions outlive the registries of a test, as the components' actions do in the application.
    std::vector<std::unique_ptr<QAction>> actions_;
};

TEST_F(ShortcutSettingsTest, TheModuleConstantsHoldTheirValues)
{
    const struct
    {
        QString actual;
        QString expected;
    } rows[] = {
        { kShortcutSettingsLog, "Shortcut settings" },
        { kGeneralSettingsLog, "General Settings" },
        { kShortcutReservedKeys.join('|'), "SHORTCUT_SETTINGS_VERSION_ID" },
        { QString::fromLatin1(kShortcutSettingsVersionKey), "SHORTCUT_SETTINGS_VERSION_ID" },
        { kTemporaryActionText, "__TEMPORARY__ACTION__" },
        { kTranslationsFolder, "translations" },
        { kTranslationFilePrefix, "translation_" },
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.actual, row.expected);
    EXPECT_EQ(kShortcutReservedKeys.size(), 1);
}

TEST_F(ShortcutSettingsTest, AGroupHoldingOnlyTheVersionGivesNoBinding)
{
    // The version lives in the same group as the bindings, so it must not be taken for an action
    // bound to "15". After a load and a save it is still the single key there.
    storeText("Shortcuts", "SHORTCUT_SETTINGS_VERSION_ID", "15");
    auto registry = loadedRegistry();
    save(*registry);
    QSettings settings;
    settings.beginGroup(QStringLiteral("Shortcuts"));
    EXPECT_EQ(settings.allKeys(), QStringList { "SHORTCUT_SETTINGS_VERSION_ID" });
    EXPECT_TRUE(registry->notices().isEmpty());
    EXPECT_TRUE(registry->isValid());
}

TEST_F(ShortcutSettingsTest, BindingsAreShownAsTheirKeysAndButtons)
{
    // The three numbers of a mouse shortcut are the modifiers, the button and the held key, with 0
    // for none. The text puts the button last, so Ctrl, right button and S read "Ctrl+S+Right",
    // and it is empty without a button, whatever else is set. Keypad keys get the prefix NP_.
    const struct
    {
        QString text;
        QString expected;
    } rows[] = {
        { keySequenceText(QKeySequence(Qt::CTRL | Qt::Key_S)), "Ctrl+S" },
        { keySequenceText(QKeySequence(Qt::CTRL | Qt::KeypadModifier | Qt::Key_5)), "Ctrl+NP_5" },
        { keySequenceText(QKeySequence(Qt::CTRL | Qt::Key_K, Qt::CTRL | Qt::Key_S)), "Ctrl+K, Ctrl+S" },
        { keySequenceText(QKeySequence()), "" },
        { mouseShortcutText({ Qt::AltModifier, Qt::LeftButton, 0 }), "Alt+Left" },
        { mouseShortcutText({ 0, Qt::LeftButton, Qt::Key_S }), "S+Left" },
        { mouseShortcutText({ Qt::ControlModifier, Qt::RightButton, Qt::Key_S }), "Ctrl+S+Right" },
        { mouseShortcutText({ Qt::ControlModifier | Qt::ShiftModifier, Qt::MiddleButton, 0 }), "Ctrl+Shift+Middle" },
        { mouseShortcutText({ 0, Qt::XButton1, 0 }), "Button 1" },
        { mouseShortcutText({ 0, Qt::XButton2, 0 }), "Button 2" },
        { mouseShortcutText({ Qt::ControlModifier, 0, Qt::Key_S }), "" },
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.text, row.expected);
}

TEST_F(ShortcutSettingsTest, TheConflictTableHoldsBothWays)
{
    QAction onS, onCtrlS, onCtrlK, otherCtrlK, none, otherNone;
    onS.setShortcut(QKeySequence(Qt::Key_S));
    onCtrlS.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    onCtrlK.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    otherCtrlK.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    // Built on pointers to the actions above, which are declared first and so outlive the
    // bindings.
    ActionBinding actionS(&onS), actionCtrlS(&onCtrlS), actionCtrlK(&onCtrlK), actionCtrlK2(&otherCtrlK),
        emptyAction(&none), emptyAction2(&otherNone);
    // Key 0 is a hold key that has been cleared.
    ModifierBinding holdS("a", Qt::Key_S), holdS2("b", Qt::Key_S), holdN("c", Qt::Key_N), holdNone("d", 0),
        holdNone2("e", 0);
    MouseBinding sLeft("f", { 0, Qt::LeftButton, Qt::Key_S }),
        ctrlSLeft("g", { Qt::ControlModifier, Qt::LeftButton, Qt::Key_S }),
        ctrlSLeft2("h", { Qt::ControlModifier, Qt::LeftButton, Qt::Key_S }), emptyMouse("i", {}), emptyMouse2("j", {}),
        ctrlSNoButton("k", { Qt::ControlModifier, 0, Qt::Key_S }), altLeft("l", { Qt::AltModifier, Qt::LeftButton, 0 });
    // An action conflicts with a click when its sequence equals the held key with the click's
    // modifiers: Ctrl+S meets a Ctrl click holding S, but not an Alt click without a key. A hold
    // key has no modifiers, so S meets a plain click holding S and not the same click with Ctrl.
    // Two empty bindings of one kind do not conflict. The references let both sides of the last
    // row be the same object.
    const struct
    {
        const ShortcutBinding& a;
        const ShortcutBinding& b;
        bool conflict;
        const char* why;
    } rows[] = {
        { actionCtrlK, actionCtrlK2, true, "equal key sequences" },
        { emptyAction, emptyAction2, false, "two empty sequences" },
        { actionCtrlK, actionCtrlS, false, "different sequences" },
        { actionS, holdS, true, "an action on the hold key" },
        { actionCtrlS, holdS, false, "the hold key has no modifiers" },
        { emptyAction, holdNone, false, "no key on either" },
        { actionS, sLeft, true, "an action on the held key of a click" },
        { actionCtrlS, ctrlSLeft, true, "the held key with the click's modifiers" },
        { actionCtrlS, altLeft, false, "a click without held key" },
        { holdS, holdS2, true, "the same hold key" },
        { holdNone, holdNone2, false, "two cleared hold keys" },
        { holdS, holdN, false, "two hold keys" },
        { holdS, sLeft, true, "a hold key held during a click" },
        { holdS, ctrlSLeft, false, "the click also needs Ctrl" },
        { ctrlSLeft, ctrlSLeft2, true, "equal clicks" },
        { ctrlSLeft, sLeft, false, "different clicks" },
        { emptyMouse, emptyMouse2, false, "two empty mouse bindings" },
        { ctrlSNoButton, ctrlSNoButton, false, "a binding never conflicts with itself" },
    };
    // Asked in both directions, because the two sides can be of different types and the answer
    // must not depend on which one is asked.
    for (const auto& row : rows) {
        EXPECT_EQ(row.a.conflictsWith(row.b), row.conflict) << row.why;
        EXPECT_EQ(row.b.conflictsWith(row.a), row.conflict) << row.why << " (the other way)";
    }
}

TEST_F(ShortcutSettingsTest, OnlyBindingsWithRowsRecordConflicts)
{
    // No action is registered for this entry, so its Ctrl+K sits in the registry without a row.
    // FIRST has the same keys and the page stays valid; SECOND then clashes with FIRST, two
    // bindings with rows, and the validity signal is sent once.
    storeText("Shortcuts", "STORED_ONLY", "Ctrl+K");
    auto registry = loadedRegistry();
    QSignalSpy validity(registry.get(), &AbstractSettings::validStateChanged);
    QAction* first = action("FIRST");
    QAction* second = action("SECOND");
    registry->registerAction(first, QKeySequence(Qt::CTRL | Qt::Key_K), "First");
    EXPECT_TRUE(registry->isValid()) << "the stored placeholder has no row";
    registry->registerAction(second, QKeySequence(Qt::CTRL | Qt::Key_K), "Second");
    EXPECT_FALSE(registry->isValid());
    EXPECT_EQ(validity.count(), 1);
    QSignalSpy mouseChanged(registry.get(), &ShortcutSettings_::mouseShortcutChanged);
    // The registration itself sends the change signal, so a listener also learns of the first
    // value.
    registry->registerMouseShortcut("CLICK", "Click", Qt::NoModifier, Qt::LeftButton, 0);
    EXPECT_EQ(mouseChanged.count(), 1);
    second->setShortcut(QKeySequence()); // the action changed outside the registry: nothing is re-checked
    EXPECT_FALSE(registry->isValid());
}

TEST_F(ShortcutSettingsTest, TheLinuxStoreIsReadAndWrittenAsText)
{
    // As an earlier run or the user wrote it: texts only.
    storeText("Shortcuts", "SAVE_PROJECT", "Ctrl+Alt+S");
    // A hold key is stored as a decimal key code: 66 is Qt::Key_B, which replaces the default A.
    // An action is stored as text instead, so the 7 below means the key 7.
    storeText("Shortcuts", "CONTINUE_ACTION", "66");
    storeText("Shortcuts", "Paint", "7");
    // Quoted, because QSettings would read a bare comma in an INI value as a list separator.
    // storedText() takes the quotes off again for the comparison after the save.
    storeText("Shortcuts", "UNKNOWN_ACTION", "\"Ctrl+K, Ctrl+L\"");
    auto registry = loadedRegistry();
    QAction* saveAction = action("SAVE_PROJECT");
    QAction* paint = action("Paint");
    registry->registerAction(saveAction, QKeySequence::Save, "Save project");
    registry->registerAction(paint, QKeySequence(Qt::Key_1), "Paint");
    registry->registerModifier("CONTINUE_ACTION", Qt::Key_A, "Resume previous stroke");
    registry->registerMouseShortcut("STENCIL_ZOOM", "Stencil zoom", Qt::NoModifier, Qt::RightButton, Qt::Key_S);
    EXPECT_EQ(saveAction->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));
    EXPECT_EQ(saveAction->shortcutContext(), Qt::ApplicationShortcut);
    EXPECT_EQ(paint->shortcut(), QKeySequence(Qt::Key_7)) << "one digit is a key, not a key code";
    EXPECT_TRUE(registry->modifierBindingMatches("CONTINUE_ACTION", Qt::Key_B));
    // Four identifiers were stored and three of them are registered by now, which leaves
    // UNKNOWN_ACTION with a temporary action.
    EXPECT_EQ(registry->findChildren<QAction*>().size(), 1) << "the placeholders of registered actions are gone";
    EXPECT_EQ(registry->findChildren<QAction*>().first()->text(), kTemporaryActionText);

    // Nothing is stored under this identifier, so the default given here is what the save writes
    // and the Python script reads.
    registry->registerMouseShortcut(
        "CLONE_SET_SOURCE", "Set Clone tool source", Qt::ShiftModifier, Qt::LeftButton, Qt::Key_V);
    save(*registry);
    EXPECT_EQ(storedText("Shortcuts", "SAVE_PROJECT"), "Ctrl+Alt+S");
    EXPECT_EQ(storedText("Shortcuts", "CONTINUE_ACTION"), "66");
    EXPECT_EQ(storedText("Shortcuts", "Paint"), "7");
    EXPECT_EQ(storedText("Shortcuts", "UNKNOWN_ACTION"), "Ctrl+K, Ctrl+L") << "a placeholder is kept as it was";
    EXPECT_EQ(storedText("Shortcuts", "SHORTCUT_SETTINGS_VERSION_ID"), "15");
    QProcess reader;
    // Debian's interpreter, which holds the Debian package of PyQt5.
    reader.start(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral(LIMNEX_TEST_DATA_DIR "/read_mouse_shortcut.py"), settingsFilePath(), "Shortcuts",
            "CLONE_SET_SOURCE" });
    ASSERT_TRUE(reader.waitForFinished(20000));
    EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    // The script prints the modifiers, the button and the held key as decimal numbers, in this
    // order.
    EXPECT_EQ(QString::fromLatin1(reader.readAllStandardOutput()).trimmed(),
        QStringLiteral("%1 %2 %3").arg(int(Qt::ShiftModifier)).arg(int(Qt::LeftButton)).arg(int(Qt::Key_V)));

    // The next start reads back what was written.
    registry.reset();
    registry = loadedRegistry();
    int key = 0, button = 0;
    Qt::KeyboardModifiers modifiers;
    // The default passed here has no modifier, so the Shift found below can come from the file
    // alone.
    registry->registerMouseShortcut(
        "CLONE_SET_SOURCE", "Set Clone tool source", Qt::NoModifier, Qt::LeftButton, Qt::Key_V);
    ASSERT_TRUE(registry->mouseShortcut("CLONE_SET_SOURCE", key, modifiers, button));
    EXPECT_EQ(key, int(Qt::Key_V));
    EXPECT_EQ(modifiers, Qt::ShiftModifier);
    EXPECT_EQ(button, int(Qt::LeftButton));
}

TEST_F(ShortcutSettingsTest, TheStoredVersionDecidesTheUpgradeAndTheSave)
{
    // Without a stored version the load writes none and the save writes 15. An older 12 is raised
    // to 15 by the load itself, before any save. A newer 16 is left alone by both, so an older
    // application does not lower it.
    const struct
    {
        const char* stored;
        QString afterLoad;
        QString afterSave;
    } rows[] = {
        { nullptr, "", "15" },
        { "12", "15", "15" },
        { "15", "15", "15" },
        { "16", "16", "16" },
    };
    for (const auto& row : rows) {
        // SetUp() runs once for the whole table, so the rows have to empty the store themselves.
        clearSettings();
        storeText("Shortcuts", "HIDE_UI", "H");
        if (row.stored)
            storeText("Shortcuts", "SHORTCUT_SETTINGS_VERSION_ID", row.stored);
        auto registry = loadedRegistry();
        // The settings object used by loadedRegistry() is destroyed by now, so a version changed
        // during the load has reached the file.
        EXPECT_EQ(storedText("Shortcuts", "SHORTCUT_SETTINGS_VERSION_ID"), row.afterLoad) << row.stored;
        save(*registry);
        EXPECT_EQ(storedText("Shortcuts", "SHORTCUT_SETTINGS_VERSION_ID"), row.afterSave) << row.stored;
    }
}

TEST_F(ShortcutSettingsTest, AClearedShortcutStaysClearedAcrossSaves)
{
    QAction* saveAction = action("SAVE_PROJECT");
    QAction* local = action("LOCAL");
    QAction* noDefault = action("NO_DEFAULT");
    // Used by both registries of the test, so the second start offers the same defaults as the
    // first.
    const auto registerAll = [&](ShortcutSettings_& registry) {
        registry.registerAction(saveAction, QKeySequence::Save, "Save project");
        registry.registerAction(local, QKeySequence(Qt::Key_K), "Local");
        registry.registerAction(noDefault, QKeySequence(), "No default");
        registry.registerModifier("CONTINUE_ACTION", Qt::Key_A, "Resume previous stroke");
        registry.registerMouseShortcut("CAMERA_ZOOM", "Camera zoom", Qt::AltModifier, Qt::RightButton, 0);
    };
    {
        auto registry = loadedRegistry();
        registerAll(*registry);
        triggerRowAction(*registry, "No default", "Clear"); // nothing to clear yet
        // Set on the action and not through the registry; the save still stores J, so it takes the
        // shortcut the action has at that moment.
        noDefault->setShortcut(QKeySequence(Qt::Key_J));
        save(*registry);
        ASSERT_EQ(storedText("Shortcuts", "NO_DEFAULT"), "J");
        for (const char* row : { "Save project", "No default", "Resume previous stroke", "Camera zoom" })
            triggerRowAction(*registry, row, "Clear");
        save(*registry);
        // A repeated save must not drop the empty entry of SAVE_PROJECT. Without that entry the
        // next start would apply the default again and the cleared shortcut would come back.
        save(*registry); // the second OK
    }
    auto registry = loadedRegistry();
    registerAll(*registry);
    EXPECT_TRUE(saveAction->shortcut().isEmpty()) << "cleared by the user: stays so after two saves";
    EXPECT_EQ(local->shortcut(), QKeySequence(Qt::Key_K));
    EXPECT_TRUE(noDefault->shortcut().isEmpty());
    EXPECT_FALSE(registry->modifierBindingMatches("CONTINUE_ACTION", Qt::Key_A));
    // A cleared hold key has the value 0 and therefore matches 0, while the default A no longer
    // does.
    EXPECT_TRUE(registry->modifierBindingMatches("CONTINUE_ACTION", 0));
    EXPECT_FALSE(registry->mouseModifiersMatch("CAMERA_ZOOM", Qt::AltModifier, 0));
    QSettings settings;
    // Asked through contains(), because storedText() gives an empty text both for an empty entry
    // and for a missing one. SAVE_PROJECT has a default to suppress and keeps its empty entry;
    // NO_DEFAULT has none.
    EXPECT_TRUE(settings.contains("Shortcuts/SAVE_PROJECT"));
    EXPECT_FALSE(settings.contains("Shortcuts/NO_DEFAULT")) << "nothing to come back to: the entry goes";
    // Reset to default brings the default back, and the next save stores it.
    triggerRowAction(*registry, "Save project", "Reset to default");
    EXPECT_EQ(saveAction->shortcut(), QKeySequence(QKeySequence::Save));
}

TEST_F(ShortcutSettingsTest, TheKeyboardHelperListsWhatContinuesTheHeldKeys)
{
    auto registry = loadedRegistry();
    registry->registerAction(action("SAVE"), QKeySequence(Qt::CTRL | Qt::Key_S), "Save");
    registry->registerAction(action("EXPORT"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E), "Export");
    registry->registerAction(action("STAMP"), QKeySequence(Qt::Key_S), "Stamp");
    registry->registerAction(action("NOTHING"), QKeySequence(), "Nothing");
    registry->registerMouseShortcut("STENCIL_ROTATE", "Stencil rotate", Qt::NoModifier, Qt::LeftButton, Qt::Key_S);
    registry->registerMouseShortcut("TOOL_FLOW", "Tool flow", Qt::ControlModifier, Qt::LeftButton, 0);
    registry->registerModifier("HOLD_S", Qt::Key_N, "Hold N");
    // Key 0 means that no ordinary key is held. With Ctrl down the list gives the action shortcuts
    // that contain Ctrl, an empty line, then the mouse shortcuts that do. Stamp and Stencil rotate
    // lack Ctrl. An entry is the keys, a tab and the description.
    EXPECT_EQ(registry->shortcutsForHeldKeys(Qt::ControlModifier, 0),
        QStringList({ "Ctrl+Shift+E\tExport", "Ctrl+S\tSave", "", "Ctrl+Left\tTool flow" }));
    // Stamp is bound to S alone, so nothing is left to press and it is not listed, while Ctrl+S
    // still needs Ctrl. The hold key appears in neither list.
    EXPECT_EQ(registry->shortcutsForHeldKeys(Qt::NoModifier, Qt::Key_S),
        QStringList({ "Ctrl+S\tSave", "", "S+Left\tStencil rotate" }));
    // Without a match the list is empty and has no separator line either.
    EXPECT_EQ(registry->shortcutsForHeldKeys(Qt::AltModifier, Qt::Key_Z), QStringList());
}

TEST_F(ShortcutSettingsTest, TheViewportQueriesCompareTheWholeBinding)
{
    auto registry = loadedRegistry();
    registry->registerMouseShortcut("STENCIL_ZOOM", "Stencil zoom", Qt::ShiftModifier, Qt::RightButton, Qt::Key_S);
    registry->registerModifier("CONTINUE_ACTION", Qt::Key_A, "Resume previous stroke");
    const QPointF at(5, 5);
    // The arguments after the position are the button that caused the event, the buttons that are
    // down, and the modifiers. Qt's event has no ordinary key, so the held key is passed to the
    // queries separately.
    const QMouseEvent right(QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton, Qt::ShiftModifier);
    const QMouseEvent both(
        QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton | Qt::LeftButton, Qt::ShiftModifier);
    // The left button is down although the binding names the right one; the wheel query still
    // matches, as it compares the modifiers and the held key.
    const QWheelEvent wheel(
        at, at, QPoint(), QPoint(0, 120), Qt::LeftButton, Qt::ShiftModifier, Qt::NoScrollPhase, false);
    EXPECT_TRUE(registry->mouseBindingMatches("STENCIL_ZOOM", &right, Qt::Key_S));
    EXPECT_FALSE(registry->mouseBindingMatches("STENCIL_ZOOM", &right, 0));
    EXPECT_FALSE(registry->mouseBindingMatches("STENCIL_ZOOM", &both, Qt::Key_S)) << "every button down counts";
    EXPECT_TRUE(registry->wheelBindingMatches("STENCIL_ZOOM", &wheel, Qt::Key_S)) << "the wheel has no button";
    EXPECT_TRUE(registry->mouseModifiersMatch("STENCIL_ZOOM", Qt::ShiftModifier, Qt::Key_S));
    EXPECT_FALSE(registry->mouseModifiersMatch("STENCIL_ZOOM", Qt::NoModifier, Qt::Key_S));
    EXPECT_TRUE(registry->modifierBindingMatches("CONTINUE_ACTION", Qt::Key_A));
    // Starts from values that differ from the expected ones, so the checks show that a failed
    // lookup resets all three outputs.
    int key = -1, button = -1;
    Qt::KeyboardModifiers modifiers = Qt::AltModifier;
    EXPECT_FALSE(registry->mouseShortcut("UNKNOWN", key, modifiers, button));
    EXPECT_EQ(key, 0);
    EXPECT_EQ(button, 0);
    EXPECT_EQ(modifiers, Qt::NoModifier);
    EXPECT_FALSE(registry->mouseBindingMatches("UNKNOWN", &right, 0));
    // An unknown identifier does not match even 0, unlike a known hold key that has been cleared.
    EXPECT_FALSE(registry->modifierBindingMatches("UNKNOWN", 0));

    // The first four rows probe the limits of the ordinary keys: 0x20, the space, is the lowest
    // accepted and 0x1F is refused, while 0xFFFFFF lies just below Qt's special keys. Of the
    // special keys tested, F1, F35 and Tab can be bound; Control, Escape and Backtab cannot.
    const struct
    {
        int key;
        bool bindable;
    } keys[] = { { Qt::Key_Space, true }, { Qt::Key_S, true }, { 0xFFFFFF, true }, { 0x1F, false },
        { Qt::Key_F1, true }, { Qt::Key_F35, true }, { Qt::Key_Tab, true }, { Qt::Key_Control, false },
        { Qt::Key_Escape, false }, { Qt::Key_Backtab, false } };
    for (const auto& row : keys)
        EXPECT_EQ(isBindableKey(row.key), row.bindable) << row.key;
}

TEST_F(ShortcutSettingsTest, ALaterActionOfTheSameIdentifierTakesTheBindingOver)
{
    auto registry = loadedRegistry();
    QAction* first = action("SHOW_HIDE_MANIPULATOR");
    registry->registerAction(first, QKeySequence(Qt::Key_Q), "Show/Hide manipulator");
    first->setShortcut(QKeySequence(Qt::Key_G)); // as a capture in its row would
    // A second object with the identifier of the first. It receives the current G and not its
    // default Q, and the first action loses its shortcut, because Qt treats one sequence on two
    // active actions as ambiguous and triggers neither.
    QAction* second = action("SHOW_HIDE_MANIPULATOR");
    registry->registerAction(second, QKeySequence(Qt::Key_Q), "Show/Hide manipulator");
    EXPECT_EQ(second->shortcut(), QKeySequence(Qt::Key_G));
    EXPECT_TRUE(first->shortcut().isEmpty()) << "one press reaches one action";
    EXPECT_EQ(registry->widget()->findChildren<QWidget*>("ShortcutBinding").size(), 1) << "one row";
    // The registry keeps the value once the action is gone, and saves it.
    actions_.clear();
    save(*registry);
    EXPECT_EQ(storedText("Shortcuts", "SHOW_HIDE_MANIPULATOR"), "G");
}

TEST_F(ShortcutSettingsTest, FlaggedActionsJoinTheHostWidgetWhenItComes)
{
    auto registry = loadedRegistry();
    QAction* early = action("EARLY");
    QAction* notFlagged = action("NOT_FLAGGED");
    // The last argument decides whether the action is added to the host widget. EARLY is
    // registered with 1 before a host is known and has to wait for setHostWidget(); LATE joins at
    // its registration; NOT_FLAGGED has 0 and stays out.
    registry->registerAction(early, QKeySequence(Qt::Key_E), QString(), 1);
    registry->registerAction(notFlagged, QKeySequence(Qt::Key_N), QString(), 0);
    QWidget host;
    registry->setHostWidget(&host);
    QAction* late = action("LATE");
    registry->registerAction(late, QKeySequence(Qt::Key_L), QString(), 1);
    EXPECT_EQ(host.actions(), QList<QAction*>({ early, late }));
}

TEST_F(ShortcutSettingsTest, TheDefaultsAreFreeOfConflictsOnX11)
{
    auto registry = loadedRegistry();
    // The three default tables go into one registry, so a new default that clashes with an action,
    // a click or a hold key makes the page invalid and fails the test. Standard keys depend on the
    // platform theme, which is why the test support pins it.
    for (const ActionShortcutDefault& entry : kActionShortcutDefaults)
        registry->registerAction(action(entry.identifier), defaultKeySequence(entry), defaultLabel(entry));
    for (const MouseShortcutDefault& entry : kMouseShortcutDefaults)
        registry->registerMouseShortcut(
            entry.identifier, entry.label, Qt::KeyboardModifiers(entry.modifiers), entry.button, entry.key);
    for (const ModifierShortcutDefault& entry : kModifierShortcutDefaults)
        registry->registerModifier(entry.identifier, entry.key, entry.label);
    EXPECT_TRUE(registry->isValid());
    const struct
    {
        const char* identifier;
        QString key;
    } standard[] = { // the plain X11 scheme's keys; it has none for SaveAs, whose own default stands { "NEW_PROJECT",
                     // "Ctrl+N" }, { "OPEN_PROJECT", "Ctrl+O" }, { "SAVE_PROJECT", "Ctrl+S" },
        { "SAVE_AS_PROJECT", "Ctrl+Shift+S" }, { "CLOSE_PROJECT", "Ctrl+W" }, { "QUIT", "Ctrl+Q" },
        { "UNDO", "Ctrl+Z" }, { "REDO", "Ctrl+Shift+Z" }, { "INCREASE_SIZE_MANIPULATOR", "+" },
        { "SELECT_NEXT_CAMERA", ">" }
    };
    // The lookup result is used unchecked, so the identifiers listed here must exist in the table
    // of defaults. The portable text does not change with the language.
    for (const auto& row : standard)
        EXPECT_EQ(
            defaultKeySequence(*actionShortcutDefault(row.identifier)).toString(QKeySequence::PortableText), row.key)
            << row.identifier;
    EXPECT_EQ(defaultLabel(*actionShortcutDefault("LayoutSwap")), "Viewers layout: Swap 3D/2D");
    EXPECT_TRUE(defaultLabel(*actionShortcutDefault("UNDO")).isNull());
    EXPECT_EQ(actionShortcutDefault("hide_ui"), nullptr) << "identifiers keep their case";
}

TEST_F(ShortcutSettingsTest, NoticesAreLoggedOnceTheApplicationStarted)
{
    // Two separate conflicts, on Ctrl+K and on Ctrl+J, are found at the load, before any action is
    // registered. They share one notice.
    storeText("Shortcuts", "A_ACTION", "Ctrl+K");
    storeText("Shortcuts", "B_ACTION", "Ctrl+K");
    storeText("Shortcuts", "C_ACTION", "Ctrl+J");
    storeText("Shortcuts", "D_ACTION", "Ctrl+J");
    auto registry = loadedRegistry();
    const QString notice = "Conflicts have been detected in your shortcut settings.Please consult your settings to "
                           "solve the issue.";
    ASSERT_EQ(registry->notices(), QStringList { notice }) << "one notice at most";
    auto recorder = QSharedPointer<RecordingDelegate>::create();
    LogManager_::instance()->addDelegate(recorder);
    recorder->taken();
    // The load keeps the notice in the registry, and this call sends it to the log. The delegate
    // is added after the load, so the single record comes from here.
    registry->onApplicationStarted();
    LogManager_::instance()->removeDelegate(recorder);
    const std::vector<Recorded> logged = recorder->taken();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0], (Recorded { LogSeverity::Error, "Shortcut settings", notice }));
}

// Stored values of older versions, what the upgrade says, and what the next start has.
TEST_F(ShortcutSettingsTest, OlderStoresAreUpgraded)
{
    using Values = std::vector<std::pair<const char*, const char*>>;
    const QString mouseShiftLeft
        = "@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\xeMouseShortcut\\0\\x2\\0\\0\\0\\0\\0\\0\\x1\\0\\0\\0\\0)";
    // A row is one start on an older store. In the first, the upgrade from 14 gives Shift+W to the
    // Surface tool, so MY_ACTION, which held it, is emptied with a notice. In the second,
    // surface_mode has its own stored Ctrl+W, so the new default is not used, MY_ACTION keeps
    // Shift+W and nothing is reported.
    const struct
    {
        const char* version;
        // Actions are written as texts and hold keys as decimal codes: 87 is W, which the version
        // 10 row turns into 78, N. A null value selects the @Variant text above.
        Values stored;
        // Compared in order. In the first version 10 row quick_mask_use moves from T to U, then
        // OTHER, which held U, is emptied, which makes two notices.
        QStringList notices;
        Values after; // crudini's texts after the load; "-" for absent
    } rows[] = {
        { "14", { { "MY_ACTION", "Shift+W" } },
            { "Shortcut 'Shift+W' has been discarded due to a conflict with the 'Surface tool' shortcut" },
            { { "MY_ACTION", "" }, { "SHORTCUT_SETTINGS_VERSION_ID", "15" } } },
        { "14", { { "MY_ACTION", "Shift+W" }, { "surface_mode", "Ctrl+W" } }, {},
            { { "MY_ACTION", "Shift+W" }, { "surface_mode", "Ctrl+W" } } },
        { "10", { { "quick_mask_use", "T" }, { "OTHER", "U" } },
            { "Shortcut 'Edit quick mask' has been updated from 'T' to 'U'",
                "Shortcut 'U' has been discarded due to a conflict with the 'Edit quick mask' shortcut" },
            { { "quick_mask_use", "U" }, { "OTHER", "" } } },
        { "10", { { "STROKE_WITHOUT_STENCIL", "87" } },
            { "Shortcut 'Ignore stencil mask' has been updated from 'W' to 'N'" },
            { { "STROKE_WITHOUT_STENCIL", "78" } } },
        { "2", { { "FIRST", "X" }, { "SECOND", "X" } },
            { "Shortcut key 'X' has been reassigned to 'Invert Tool Color' action. Previous action bound to key 'X' "
              "has no shortcut.",
                "Shortcut key 'X' has been reassigned to 'Invert Tool Color' action. Previous action bound to key 'X' "
                "has no shortcut." },
            { { "FIRST", "" }, { "SECOND", "" } } },
        { "8", { { "TOGGLE_QUICK_MASK_EDITION", "Q" }, { "MINE", "6" } },
            { "Shortcut '6' has been discarded due to a conflict with the 'Clone (relative source)' shortcut" },
            { { "TOGGLE_QUICK_MASK_EDITION", "-" }, { "MINE", "" } } },
        { "12", { { "increase_triplanar_size", "+" }, { "MINE", "Q" } },
            { "Shortcut 'Q' has been discarded due to a conflict with the 'Show/Hide Triplanar Manipulator' "
              "shortcut" },
            { { "increase_triplanar_size", "-" }, { "MINE", "" }, { "SHORTCUT_SETTINGS_VERSION_ID", "15" } } },
        { "0", { { "CUBEMAP_ROTATE", nullptr } }, { "Shortcut for \"Rotate Environment\" has been set to Shift+Right" },
            {} },
    };
    for (const auto& row : rows) {
        // A binding left from the row before could cause conflicts and notices of its own.
        clearSettings();
        storeText("Shortcuts", "SHORTCUT_SETTINGS_VERSION_ID", row.version);
        for (const auto& [key, value] : row.stored)
            storeText("Shortcuts", key, value ? QString::fromLatin1(value) : mouseShiftLeft);
        auto registry = loadedRegistry();
        EXPECT_EQ(registry->notices(), row.notices) << "version " << row.version;
        for (const auto& [key, value] : row.after) {
            QSettings settings;
            // Absence needs contains(), since an emptied binding and a removed one read the same
            // through storedText().
            if (QByteArray(value) == "-")
                EXPECT_FALSE(settings.contains(QStringLiteral("Shortcuts/%1").arg(key))) << row.version << key;
            else
                EXPECT_EQ(storedText("Shortcuts", key), value) << "version " << row.version << " " << key;
        }
        EXPECT_EQ(storedText("Shortcuts", "SHORTCUT_SETTINGS_VERSION_ID"), "15");
        // This row lists no texts to compare, because a mouse shortcut is not stored as plain
        // text. It is registered instead, and the registry is asked for its modifiers and held
        // key.
        if (QByteArray(row.version) == "0") {
            registry->registerMouseShortcut(
                "CUBEMAP_ROTATE", "Rotate environment", Qt::ShiftModifier, Qt::RightButton, 0);
            EXPECT_TRUE(registry->mouseModifiersMatch("CUBEMAP_ROTATE", Qt::ShiftModifier, 0));
        }
    }
}

} // namespace
} // namespace Qvx::test
