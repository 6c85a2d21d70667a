// One row of the texture-set list on real widgets: renaming by double click (a taken name ends numbered) and
// resetting to the origin name, the description modes, the shader menu with its instance picks, copies and
// removals as named undo steps of the project, and the stack rows under the name with their kind, "used" and
// "selected" marks and their clicks.

#include "painteditor/src/TextureSetView.h"

#include "PanelsFixture.h"
#include "data/src/Primitive.h"
#include "datautils/src/MaterialPresenter.h"
#include "datautils/src/MaterialStackPresenter.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7applicationstate/src/K7GuiApplication.h"
#include "k7applicationstate/src/K7PaintProject.h"
#include "k7applicationstate/src/ProjectSettings.h"
#include "k7widgets/src/EditLabel.h"
#include "k7widgets/src/ElidedLabel.h"
#include "painteditor/src/MaterialStackView.h"
#include "painteditor/src/TextureSetsController.h"
#include "painteditor/src/ViewerSettings.h"
#include "utils/src/SignalConnections.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>

namespace Qvx::test {
namespace {

// Puts a TextureSetView on the fixture's material and follows each gesture into the document, the
// undo history and back to the widgets. The row emits a request, connectSlotsByName brings it to
// the TextureSetsController, and the controller changes the data on the project's undo stack. The
// row may catch up only on a later turn of the event loop, so tests read the data at once but wait
// for texts and menus. A test that needs shader instances calls openSettings() before makeRow(),
// because the row takes the ViewerSettings in its constructor.
class TextureSetViewTest : public PanelsFixture
{
protected:
    void SetUp() override
    {
        PanelsFixture::SetUp();
        makeShortcuts();
        material.setPrimitive("sceneMaterialName", Primitive("Body"));
        // The origin names given to makeRow() are keyed by this number, so key 1 there means this
        // material.
        material.setPrimitive("sceneMaterialUID", Primitive(uint64_t(1)));
        // The second texture set holds the name "Wheel", which makes a rename to it collide, and
        // its stack lets a test edit a texture set other than the row's.
        other = context->createObject("DataMaterial");
        other.setPrimitive("sceneMaterialName", Primitive("Wheel"));
        other.setPrimitive("sceneMaterialUID", Primitive(uint64_t(2)));
        Object otherStack = context->createObject("DataMaterialStack");
        otherStack.setObject("stack", context->createObject("DataStackLayers"));
        other.appendObject("stacks", otherStack);
        document.appendObject("materials", other);
        openDocument();
        history = K7AppState::instance()->undoStack();
        // Registering the stack makes undoAction() show and take back its steps, which the tests
        // use in place of calling undo on the stack.
        gui()->addUndoStack(history, true);
        // Works on the same stack the tests count, so a request from the row shows up as a change
        // of history->count().
        controller = std::make_unique<TextureSetsController>(history);
    }
    void TearDown() override
    {
        // The row goes first, as it was given the settings and is connected to the controller. A
        // test may have deleted it already; the QPointer is then null and the delete does nothing.
        delete row;
        controller.reset();
        if (settings) {
            // The dock was given the project as a plain pointer, so it is told of the closing
            // while the project is still alive. The project is released only after the dock is
            // deleted.
            settings->onProjectAboutToClose();
            delete settings;
        }
        project.reset();
        PanelsFixture::TearDown();
    }

    // The dock on a new project, in the material mode, with its main instance.
    void openSettings()
    {
        project = std::make_unique<K7PaintProject>(QStringLiteral("row"), &projectSettings, K7PaintProject::NewProject {});
        settings = new ViewerSettings();
        settings->onProjectOpened(project.get(), nullptr);
    }
    // Passes the settings as they are now: null unless openSettings() ran. The row has no parent
    // and is a window of its own, which must be exposed before clicks and isVisible() checks mean
    // anything. A failed ASSERT here returns from makeRow() only, not from the calling test.
    void makeRow(QMap<quint64, QString> origins = {})
    {
        row = new TextureSetView(nullptr, settings, std::move(origins));
        connectSlotsByName(row, controller.get());
        row->setData(material);
        row->resize(424, 85);
        row->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(row));
    }
    EditLabel* name() const { return row->findChild<EditLabel*>(QStringLiteral("Name")); }
    EditLabel* description() const { return row->findChild<EditLabel*>(QStringLiteral("Description")); }
    QToolButton* toolShader() const { return row->findChild<QToolButton*>(QStringLiteral("toolShader")); }
    // Separators become "-", so one comparison covers the texts, their order and their grouping.
    QStringList menuTexts() const
    {
        QStringList texts;
        for (QAction* action : toolShader()->menu()->actions())
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return texts;
    }
    // Compares the whole text, so "Main shader" does not find "Main shader (Copy)". Gives null
    // when no entry matches, which a wait on a menu still being refreshed has to allow for.
    QAction* menuEntry(const QString& text) const
    {
        for (QAction* action : toolShader()->menu()->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }
    QString undoText() const { return undoAction() ? undoAction()->text() : QString(); }
    // Equal values before a change and after its undo stand for a document restored as a whole,
    // not just in the member a test looks at.
    uint64_t documentHash() const { return document.hash({}, 0); }
    // Follows the order of the layout, so an index here can be compared with the order in which
    // stacks were added. Without the layout the result is empty. An item that is not a
    // MaterialStackView gives a null entry and still counts.
    std::vector<MaterialStackView*> stackRows() const
    {
        std::vector<MaterialStackView*> rows;
        auto* layout = row->findChild<QLayout*>(QStringLiteral("stacks"));
        for (int i = 0; layout && i < layout->count(); ++i)
            rows.push_back(qobject_cast<MaterialStackView*>(layout->itemAt(i)->widget()));
        return rows;
    }
    // Makes one channel for each format and appends the stack to the material last, so a row
    // already on screen meets the stack with its label and channels in place.
    Object addStack(const std::string& label, std::initializer_list<int> formats)
    {
        Object added = context->createObject("DataMaterialStack");
        added.setPrimitive("label", Primitive(label));
        for (int format : formats) {
            Object channel = context->createObject("DataChannel");
            channel.setPrimitive("format", Primitive(PaintData::EnumBase(format)));
            added.appendObject("channels", channel);
        }
        material.appendObject("stacks", added);
        return added;
    }

    Object other;
    QUndoStack* history = nullptr;
    std::unique_ptr<TextureSetsController> controller;
    // The project keeps a pointer to these settings, so they are declared before it and destroyed
    // after it.
    ProjectSettings projectSettings;
    std::unique_ptr<K7PaintProject> project;
    // Owned by the fixture. A test that deletes the dock itself must set this to null, or TearDown
    // would delete it again.
    ViewerSettings* settings = nullptr;
    // Becomes null by itself when the row is deleted, be it by a test, by a parent widget or by
    // TearDown.
    QPointer<TextureSetView> row;
};

// "Wheel" belongs to the second texture set, so the name typed here ends as "Wheel_2".
TEST_F(TextureSetViewTest, ADoubleClickRenameToATakenNameEndsNumberedAndUndoRestoresTheDocument)
{
    makeRow();
    EXPECT_EQ(name()->text(), QStringLiteral("Body"));
    const uint64_t before = documentHash();
    const int steps = history->count();

    // The double click goes to the inner label, the widget under the pointer, and not to the
    // EditLabel around it.
    QWidget* label = name()->label();
    QTest::mouseDClick(label, Qt::LeftButton, Qt::NoModifier, label->rect().center());
    QLineEdit* edit = name()->lineEdit();
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->isVisible(); }, 2000));
    // Without the selection the typed text would be added to "Body" instead of replacing it.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("Wheel"));
    QTest::keyClick(edit, Qt::Key_Return);

    EXPECT_EQ(MaterialPresenter(material).sceneMaterialName(), QStringLiteral("Wheel_2"));
    // Making the name unique is part of the rename and adds no second step.
    EXPECT_EQ(history->count(), steps + 1);
    EXPECT_EQ(undoText(), QStringLiteral("Undo Rename texture set"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return name()->text() == QStringLiteral("Wheel_2"); }, 2000));

    undoAction()->trigger();
    EXPECT_EQ(documentHash(), before);
    EXPECT_EQ(MaterialPresenter(material).sceneMaterialName(), QStringLiteral("Body"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return name()->text() == QStringLiteral("Body"); }, 2000));
}

TEST_F(TextureSetViewTest, TheContextMenuResetsTheNameToItsOriginMadeUnique)
{
    struct Case {
        QMap<quint64, QString> origins;
        QString current;
        QString entry;
        bool enabled;
        QString after;
    };
    // In turn: no origin is known for uid 1, so the entry is general and disabled; the name is
    // already the origin, so there is nothing to reset; the origin is free and is taken as it is;
    // the origin is held by the other texture set, so "Wheel" becomes "Wheel_2".
    const Case cases[] = {
        { {}, QStringLiteral("Body"), QStringLiteral("Reset name to origin"), false, QStringLiteral("Body") },
        { { { 1, QStringLiteral("Body") } }, QStringLiteral("Body"), QStringLiteral("Reset name to Body"), false,
            QStringLiteral("Body") },
        { { { 1, QStringLiteral("mat_body") } }, QStringLiteral("Body"), QStringLiteral("Reset name to mat_body"),
            true, QStringLiteral("mat_body") },
        { { { 1, QStringLiteral("Wheel") } }, QStringLiteral("Body"), QStringLiteral("Reset name to Wheel"), true,
            QStringLiteral("Wheel_2") },
    };
    for (const Case& c : cases) {
        // A reset in an earlier case has changed the name, so each case sets its own. The row is
        // rebuilt as well, because the origins are a constructor argument.
        material.setPrimitive("sceneMaterialName", Primitive(c.current.toStdString()));
        delete row;
        makeRow(c.origins);
        QString shownText;
        bool shownEnabled = false;
        QMenu* menu = nullptr;
        // The row holds more than one menu, the shader button's among them, so the context menu is
        // recognised by its first entry.
        for (QMenu* child : row->findChildren<QMenu*>())
            if (!child->actions().isEmpty() && child->actions().front()->text() == QStringLiteral("Edit name"))
                menu = child;
        ASSERT_NE(menu, nullptr);
        // The context menu runs an event loop of its own, and the emit below returns only when the
        // menu closes. The timer fires inside that loop and does the user's part there.
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!menu->isVisible())
                return;
            // Stopped before anything is triggered, so that a further tick cannot act on the menu
            // a second time.
            poll.stop();
            const QList<QAction*> entries = menu->actions();
            EXPECT_EQ(entries.size(), 4);
            // The EXPECT above does not leave the function. With another count the indices below
            // would not hold, and the menu must still be closed or the emit would never return.
            if (entries.size() != 4) {
                menu->close();
                return;
            }
            EXPECT_EQ(entries[0]->text(), QStringLiteral("Edit name"));
            EXPECT_TRUE(entries[2]->isSeparator());
            EXPECT_EQ(entries[3]->text(), QStringLiteral("Edit description"));
            // Kept in locals of the loop, since the comparison with the case is made after the
            // menu has closed.
            shownText = entries[1]->text();
            shownEnabled = entries[1]->isEnabled();
            if (shownEnabled)
                entries[1]->trigger();
            menu->close();
        });
        poll.start();
        // A popup over a window that is not active yet may fail to grab the pointer and close at once.
        row->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(row));
        auto* frame = row->findChild<QFrame*>(QStringLiteral("textureset"));
        // Emitted directly in place of a right click. When it returns, the menu has been shown,
        // used and closed, so the checks can follow without a wait.
        emit frame->customContextMenuRequested(QPoint(5, 5));
        EXPECT_EQ(shownText, c.entry);
        EXPECT_EQ(shownEnabled, c.enabled) << c.entry.toStdString();
        EXPECT_EQ(MaterialPresenter(material).sceneMaterialName(), c.after);
        // A disabled entry makes no step, so there is no undo text to expect from it.
        if (c.enabled) {
            EXPECT_EQ(undoText(), QStringLiteral("Undo Rename texture set"));
        }
    }
}

TEST_F(TextureSetViewTest, DescriptionModesShowHideAndTellTheDescription)
{
    struct Case {
        int mode;
        const char* description;
        bool visible;
        const char* toolTip;
    };
    // Mode 0 shows the description unless it is empty. Mode 1 hides it and moves the text to the
    // tool tip of the name, with "No description" for an empty one. Mode 2 shows it even when
    // empty. Mode 7 stands for an unknown value: hidden, with no tool tip.
    const Case cases[] = {
        { 0, "", false, "" },
        { 0, "front", true, "" },
        { 1, "", false, "No description" },
        { 1, "front", false, "front" },
        { 2, "", true, "" },
        { 7, "front", false, "" },
    };
    makeRow();
    for (const Case& c : cases) {
        material.setPrimitive("description", Primitive(c.description));
        // The result of a mode depends on the text, so the new text must have reached the label
        // before the mode is set.
        ASSERT_TRUE(QTest::qWaitFor([&] { return description()->text() == QLatin1String(c.description); }, 2000));
        row->setVisibilityMode(c.mode);
        EXPECT_EQ(description()->isVisible(), c.visible) << c.mode << c.description;
        EXPECT_EQ(name()->toolTip(), QLatin1String(c.toolTip)) << c.mode << c.description;
    }

    // A typed description is one named step, shown by the mode at once.
    row->setVisibilityMode(TextureSetView::HideEmptyDescriptions);
    material.setPrimitive("description", Primitive(""));
    ASSERT_TRUE(QTest::qWaitFor([&] { return description()->text().isEmpty(); }, 2000));
    // An empty description is hidden in this mode, so it is shown by hand to be edited. It may
    // stay visible afterwards only because it now has a text.
    description()->show();
    description()->enterEdition();
    QTest::keyClicks(description()->lineEdit(), QStringLiteral("left side"));
    QTest::keyClick(description()->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(MaterialPresenter(material).description(), QStringLiteral("left side"));
    EXPECT_EQ(undoText(), QStringLiteral("Undo Modify texture set description"));
    EXPECT_TRUE(description()->isVisible());
}

TEST_F(TextureSetViewTest, WithoutInstancesTheShaderButtonIsDisabledAndSaysShader)
{
    // openSettings() was not called, so the row gets null settings. The button is then disabled
    // and its menu holds no entries at all.
    makeRow();
    EXPECT_FALSE(toolShader()->isEnabled());
    EXPECT_EQ(toolShader()->text(), QStringLiteral("Shader"));
    EXPECT_EQ(toolShader()->toolTip(), QStringLiteral("Manage shaders"));
    EXPECT_TRUE(menuTexts().isEmpty());
    EXPECT_EQ(row->findChild<QFrame*>(QStringLiteral("textureset"))->property("used"), QVariant(true));
}

TEST_F(TextureSetViewTest, TheShaderMenuPicksCopiesAndRemovesInstancesAsNamedSteps)
{
    openSettings();
    makeRow();
    ASSERT_TRUE(toolShader()->isEnabled());
    // The only instance cannot be removed, so there is no "Remove" entry yet.
    EXPECT_EQ(menuTexts(), (QStringList { "Main shader", "-", "New shader instance" }));
    EXPECT_EQ(toolShader()->text(), QStringLiteral("Main shader"));
    // An instance entry carries its index as an unsigned number and a command carries a
    // ShaderAction, so the type of the data tells a pick from a command.
    EXPECT_EQ(menuEntry(QStringLiteral("Main shader"))->data().userType(), int(QMetaType::UInt));
    EXPECT_STREQ(menuEntry(QStringLiteral("New shader instance"))->data().typeName(), "ShaderAction");

    // Asking for a new instance also selects the texture set's stack, which is what this spy
    // catches.
    QSignalSpy selected(row.data(), &TextureSetView::materialStackSelected);
    menuEntry(QStringLiteral("New shader instance"))->trigger();
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.at(0).at(0).value<Object>(), stack);
    EXPECT_EQ(settings->shaderInstanceNames(), (QStringList { "Main shader", "Main shader (Copy)" }));
    // The copy becomes instance 1 and the material moves to it in the same step; one undo text
    // covers both.
    EXPECT_EQ(MaterialPresenter(material).shaderId(), 1u);
    EXPECT_EQ(undoText(), QStringLiteral("Undo Add new shader instance"));
    // Six entries: two instances, a separator, the "New" command, a separator and one "Remove".
    // The last names the instance the material uses, not every instance.
    ASSERT_TRUE(QTest::qWaitFor([&] { return menuTexts().size() == 6; }, 2000));
    EXPECT_EQ(menuTexts(),
        (QStringList { "Main shader", "Main shader (Copy)", "-", "New shader instance", "-",
            "Remove Main shader (Copy)" }));
    EXPECT_TRUE(menuEntry(QStringLiteral("Main shader (Copy)"))->isChecked());

    menuEntry(QStringLiteral("Main shader"))->trigger();
    EXPECT_EQ(MaterialPresenter(material).shaderId(), 0u);
    EXPECT_EQ(undoText(), QStringLiteral("Undo Select shader instance"));
    undoAction()->trigger();
    EXPECT_EQ(MaterialPresenter(material).shaderId(), 1u);
    // The "Remove" entry follows the instance in use, so the menu must be back on the copy before
    // the next trigger looks for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return menuEntry(QStringLiteral("Main shader (Copy)"))->isChecked(); }, 2000));

    // The material used the removed instance 1 and falls back to 0. One instance is left, so the
    // menu shrinks to three entries.
    menuEntry(QStringLiteral("Remove Main shader (Copy)"))->trigger();
    EXPECT_EQ(settings->shaderInstanceNames(), QStringList { "Main shader" });
    EXPECT_EQ(MaterialPresenter(material).shaderId(), 0u);
    EXPECT_EQ(undoText(), QStringLiteral("Undo Remove shader instance"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return menuTexts().size() == 3; }, 2000));
}

TEST_F(TextureSetViewTest, ARefreshInsideADisabledListHidesTheShaderButton)
{
    openSettings();
    QWidget list;
    // Built by hand because makeRow() gives no parent, and here the row must take its enabled
    // state from the list.
    row = new TextureSetView(&list, settings, {});
    row->setData(material);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    EXPECT_TRUE(toolShader()->isVisible());
    list.setEnabled(false);
    // The edit is there to cause a refresh, in which the row decides anew whether the button
    // shows. Once the new text is seen, that refresh has run and the button can be checked.
    material.setPrimitive("description", Primitive("later"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return description()->text() == QStringLiteral("later"); }, 2000));
    EXPECT_FALSE(toolShader()->isVisible());
    list.setEnabled(true);
    material.setPrimitive("description", Primitive("again"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return toolShader()->isVisible(); }, 2000));
    // Deleted before the local list goes out of scope; the QPointer is then null and TearDown has
    // nothing left to delete.
    delete row;
}

TEST_F(TextureSetViewTest, OnceTheDockIsGoneNewAndRemoveChangeNothing)
{
    openSettings();
    // A second instance is needed for the menu to offer a removal. The material uses index 0, so
    // the entry is "Remove Main shader".
    settings->copyShaderInstance(0);
    makeRow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return menuTexts().size() == 6; }, 2000));
    settings->onProjectAboutToClose();
    delete settings;
    // Keeps TearDown from closing and deleting the dock again.
    settings = nullptr;
    const uint64_t before = documentHash();
    const int steps = history->count();
    QSignalSpy copies(row.data(), &TextureSetView::copy_shader_requested);
    // The menu still holds the entries built while the dock existed, so both commands can be
    // triggered.
    menuEntry(QStringLiteral("New shader instance"))->trigger();
    menuEntry(QStringLiteral("Remove Main shader"))->trigger();
    ASSERT_EQ(copies.count(), 1);
    // The request is still sent, but its settings pointer is null, not the address of the deleted
    // dock. The unchanged hash and count below show that the controller then does nothing.
    EXPECT_EQ(copies.at(0).at(0).value<ViewerSettings*>(), nullptr);
    EXPECT_EQ(documentHash(), before);
    EXPECT_EQ(history->count(), steps);
}

TEST_F(TextureSetViewTest, ALongInstanceNameIsElidedInTheMiddleOnTheButtonOnly)
{
    openSettings();
    settings->copyShaderInstance(0);
    const QString longName = QStringLiteral("Main shader (Copy)");
    makeRow();
    // The 40 limits the text of the button, and the 25 is added to the width of that text.
    row->setToolShaderMaxWidth(40);
    row->setToolShaderPadding(25);
    material.setPrimitive("shaderId", Primitive(uint64_t(1)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return menuEntry(longName) && menuEntry(longName)->isChecked(); }, 2000));
    const QFontMetrics metrics = toolShader()->fontMetrics();
    // Worked out with the button's own font, so the expected text holds for whatever font the
    // machine has. The next check makes sure 40 pixels really are too few for the name; otherwise
    // the test would prove nothing.
    const QString elided = metrics.elidedText(longName, Qt::ElideMiddle, 40);
    ASSERT_NE(elided, longName);
    EXPECT_EQ(toolShader()->text(), elided);
    EXPECT_TRUE(menuEntry(QStringLiteral("Remove ") + longName));
    // The width fits the widest instance name after eliding, not just the current one, so the
    // button keeps its size when another instance is picked. With elided names of 36 and 39 pixels
    // it would be 39 + 25 = 64.
    const int widest = std::max(metrics.size(Qt::TextSingleLine, metrics.elidedText(QStringLiteral("Main shader"),
                                                                      Qt::ElideMiddle, 40)).width(),
        metrics.size(Qt::TextSingleLine, elided).width());
    EXPECT_EQ(toolShader()->width(), widest + 25);

    // An index outside the list checks nothing and keeps the text.
    material.setPrimitive("shaderId", Primitive(uint64_t(9)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !menuEntry(longName)->isChecked(); }, 2000));
    EXPECT_EQ(toolShader()->text(), elided);
}

TEST_F(TextureSetViewTest, LabelledUsedStacksAreRowsWithTheirKindAndSelection)
{
    makeRow();
    QSignalSpy state(row.data(), &TextureSetView::materialStackStateChanged);
    EXPECT_TRUE(stackRows().empty());

    struct Case {
        const char* label;
        std::initializer_list<int> formats;
        const char* type;
    };
    // A single channel of format 5 or 1 makes a mask and one of format 2 makes paint. Two channels
    // make paint even when each alone would be a mask.
    const Case cases[] = {
        { "mask16f", { 5 }, "mask" },
        { "mask8", { 1 }, "mask" },
        { "rgb", { 2 }, "paint" },
        { "two", { 1, 1 }, "paint" },
    };
    std::vector<Object> added;
    for (const Case& c : cases)
        added.push_back(addStack(c.label, c.formats));
    Object unused = addStack("unused", { 5 });
    MaterialStackPresenter(unused).setUsed(false);
    addStack("", { 5 });
    // Six stacks were added, but the unused one and the one without a label get no row, which
    // leaves four.
    ASSERT_TRUE(QTest::qWaitFor([&] { return stackRows().size() == 4; }, 2000));
    // The six additions are announced by one signal, not by one each.
    EXPECT_EQ(state.count(), 1);
    const std::vector<MaterialStackView*> rows = stackRows();
    for (size_t i = 0; i < rows.size(); ++i) {
        // The rows keep the order of the stacks in the material.
        EXPECT_EQ(rows[i]->data(), added[i]);
        EXPECT_EQ(rows[i]->findChild<QLabel*>(QStringLiteral("name"))->text(), QLatin1String(cases[i].label));
        EXPECT_EQ(rows[i]->findChild<QLabel*>(QStringLiteral("icon"))->property("type").toString(),
            QLatin1String(cases[i].type))
            << cases[i].label;
        EXPECT_TRUE(rows[i]->property("used").toBool());
        EXPECT_FALSE(rows[i]->property("selected").toBool());
    }

    // The edited stack is marked at once; a click on a stack row picks that stack.
    K7AppState::instance()->setEditedStack(added[2]);
    EXPECT_TRUE(rows[2]->property("selected").toBool());
    EXPECT_FALSE(rows[0]->property("selected").toBool());
    K7AppState::instance()->setEditedStack(stack);
    EXPECT_FALSE(rows[2]->property("selected").toBool());

    QSignalSpy selected(row.data(), &TextureSetView::materialStackSelected);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows[1]->isVisible(); }, 2000));
    // Settles a pending layout first, so the positions mapped to the screen below are the final
    // ones.
    row->layout()->activate();
    // The local position is in the stack row's coordinates, but the event is handed to the whole
    // texture-set row, so the global position is what tells which stack lies under the pointer.
    QMouseEvent click(QEvent::MouseButtonPress, rows[1]->rect().center(), rows[1]->mapToGlobal(rows[1]->rect().center()),
        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    row->handleClick(&click);
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.at(0).at(0).value<Object>(), added[1]);

    // The name area of the texture set already edited keeps the edited stack, even a labelled one; that of
    // another texture set picks its used stack.
    QWidget* nameArea = name();
    QMouseEvent onName(QEvent::MouseButtonPress, QPoint(2, 2), nameArea->mapToGlobal(QPoint(2, 2)), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    K7AppState::instance()->setEditedStack(added[3]);
    row->handleClick(&onName);
    ASSERT_EQ(selected.count(), 2);
    EXPECT_EQ(selected.at(1).at(0).value<Object>(), added[3]);
    K7AppState::instance()->setEditedStack(other.getObjectAt("stacks", 0));
    row->handleClick(&onName);
    ASSERT_EQ(selected.count(), 3);
    EXPECT_EQ(selected.at(2).at(0).value<Object>(), stack);

    // A renamed stack shows its new label; removing all labelled stacks empties the rows again.
    added[0].setPrimitive("label", Primitive("renamed"));
    // Reads the widget found before the rename, so a new label has to update the existing row and
    // not replace it.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return rows[0]->findChild<QLabel*>(QStringLiteral("name"))->text() == QStringLiteral("renamed"); },
        2000));
    // Index 0 is the fixture's own stack and stays. The later stacks move down after each removal,
    // so index 1 is removed again and again until one stack is left.
    while (material.arraySize("stacks") > 1)
        material.removeAt("stacks", 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.count() == 2; }, 2000));
}

} // namespace
} // namespace Qvx::test
