/*
 * Exercises the menu that ResourceActions::actionsFor builds for a shelf resource, from the
 * entries it offers to what triggering them does. The tests share the fixture's agent, undo stack
 * and stone image: flags on the agent decide what the menu contains, and its call log shows what
 * an action asked for. Modal dialogs block the trigger that opens them, so their answers are
 * queued on a ModalAnswers object first and checked after finish(). Since a menu reflects the
 * state at the moment it is built, the tests build a new one after changing that state.
 */
#include "ShelfTestSupport.h"
#include "resources/src/ResourceMetaData.h"
#include "k7widgets/src/KeyboardShortcutsBlocker.h"
#include "resourcesview/src/ResourceListView.h"
#include "resourcesview/src/ResourcesFilter.h"
#include "shelf/src/DeletePresetCommand.h"
#include "shelf/src/ShelfResourcesviewDelegate.h"
#include "toolpreset/src/ResourcePreset.h"

#include <QDir>
#include <QFile>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QTest>

namespace Qvx::ShelfTest {
namespace {

using ShelfActions = ShelfFixture;

// The menu of a resource that can be neither updated, deleted nor given a preview; menuOf writes a
// separator as "|" and the properties widget as "[pane]".
const QStringList kCommon = { "|", "[pane]", "|", "Export resource...", "Export to Tavrel Share...", "|", "Close" };

TEST_F(ShelfActions, TheMenuDependsOnTheKindAndOnWritability)
{
    ResourcePreset* brush = brushPreset("brush");
    ResourceLayersPreset* rust = layersPreset("rust");
    auto* unknown = own(new ResourcesTest::TestResource("mesh", shelf));

    struct Row
    {
        // Printed by SCOPED_TRACE, so a mismatch inside the loop names the row that caused it.
        const char* name;
        AbstractResource* resource;
        bool writable;
        bool editableMetaData;
        QStringList menu;
    };
    // Writability and editable meta data are varied separately. The image is writable yet gets no
    // Delete, the layer-stack preset gets Delete but no update entry, and the custom preview entry
    // appears on a read-only resource whose meta data is editable. The unknown kind has both flags
    // on and still yields an empty menu. For the read-only preset the separator that would follow
    // Delete stays, hence two in a row.
    const std::vector<Row> rows = {
        { "image", stone.get(), true, false, kCommon },
        { "unknown kind: no menu", unknown, true, true, {} },
        { "writable preset", brush, true, false,
            { "|", "[pane]", "|", "Update from current tool(off)", "Delete", "|", "Export resource...",
                "Export to Tavrel Share...", "|", "Close" } },
        { "read-only preset", brush, false, false,
            { "|", "[pane]", "|", "|", "Export resource...", "Export to Tavrel Share...", "|", "Close" } },
        { "writable layer-stack preset", rust, true, false,
            { "|", "[pane]", "|", "Delete", "|", "Export resource...", "Export to Tavrel Share...", "|", "Close" } },
        { "editable meta data", stone.get(), false, true,
            { "|", "[pane]", "|", "Export resource...", "Export to Tavrel Share...", "Set custom preview...", "|",
                "Close" } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        agent.writable = row.writable;
        agent.editableMetaData = row.editableMetaData;
        EXPECT_EQ(menuOf(ResourceActions::actionsFor(row.resource, &undoStack)), row.menu);
    }

    // Without an agent nothing is writable or editable.
    setShelfAgent(nullptr);
    // The agent's flags were left at false and true by the last row, so the result here comes from
    // the null agent: the read-only preset menu, with no preview entry.
    EXPECT_EQ(menuOf(ResourceActions::actionsFor(brush, &undoStack)),
        QStringList({ "|", "[pane]", "|", "|", "Export resource...", "Export to Tavrel Share...", "|", "Close" }));
    // The fixture's agent goes back in before the origin checks, which set a flag on it.
    setShelfAgent(&agent);

    // A local origin file gets the file manager.
    agent.editableMetaData = false;
    stone->setMetaData(MetaDataKeys::originUrl(), QUrl::fromLocalFile(path("stone.png")));
    EXPECT_TRUE(menuOf(ResourceActions::actionsFor(stone.get(), &undoStack)).contains("Show in File Manager..."));
    // A remote origin has no folder on this machine to show, so the same resource loses the entry
    // again.
    stone->setMetaData(MetaDataKeys::originUrl(), QUrl("https://example.com/stone.png"));
    EXPECT_FALSE(menuOf(ResourceActions::actionsFor(stone.get(), &undoStack)).contains("Show in File Manager..."));
}

TEST_F(ShelfActions, ExportsTakeAFreeNameInTheChosenFolder)
{
    ResourcePreset* brush = brushPreset("brush");
    ResourcePreset* third = brushPreset("brush_3");
    const QString folder = path("exports");
    QDir().mkpath(folder);
    // An empty file is enough to occupy the name that the preset brush_3 would otherwise take.
    QFile taken(QDir(folder).filePath("brush_3.tlpr"));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    taken.close();

    test::ModalAnswers answers;
    // Queues one answer per call, so it runs before each export in the loop; an answer serves a
    // single dialog.
    auto chooseFolder = [&] {
        answers.then(QStringLiteral("QFileDialog"), [folder](QWidget* widget) {
            auto* dialog = qobject_cast<QFileDialog*>(widget);
            dialog->setDirectory(folder);
            // The folder is also typed into the dialog's own name field, because accepting takes
            // the selection from there.
            if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                name->setText(folder);
            // QFileDialog::accept is protected, so the slot is called by name through the meta
            // object.
            QMetaObject::invokeMethod(dialog, "accept");
        });
    };
    // Traced through: brush finds its name free and becomes brush.tlpr, the second export of brush
    // moves on to brush_1.tlpr, and brush_3 finds its file taken and counts its own number up to
    // brush_4.tlpr instead of appending a second suffix.
    for (ResourcePreset* preset : { brush, brush, third }) {
        chooseFolder();
        ResourceActions::ActionList actions = ResourceActions::actionsFor(preset, &undoStack);
        findAction(actions, "Export resource...")->trigger();
    }
    // A cancelled dialog must write nothing; a further export of brush would show up as an
    // additional file in the list below.
    answers.then(QStringLiteral("QFileDialog"), [](QWidget* widget) { qobject_cast<QFileDialog*>(widget)->reject(); });
    findAction(ResourceActions::actionsFor(brush, &undoStack), "Export resource...")->trigger();
    answers.finish();
    EXPECT_TRUE(answers.done());
    EXPECT_TRUE(answers.unexpected.isEmpty()) << answers.unexpected.join(", ").toStdString();
    QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(files, QStringList({ "brush.tlpr", "brush_1.tlpr", "brush_3.tlpr", "brush_4.tlpr" }));
}

TEST_F(ShelfActions, AFailedExportIsLoggedAndShown)
{
    ResourcePreset* brush = brushPreset("brush");
    // A folder that exists and that nothing, root included, can create files in.
    const QString folder = QStringLiteral("/proc/self");
    test::ModalAnswers answers;
    answers.then(QStringLiteral("QFileDialog"), [folder](QWidget* widget) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        dialog->setDirectory(folder);
        if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name->setText(folder);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    // Filled in while the message box is open and compared after the trigger has returned.
    QString text;
    answers.then(QStringLiteral("shelf_error_export_message_box"), [&text](QWidget* widget) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        text = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    // Created just before the trigger, so the messages it collects come from this export; exactly
    // one tagged error is expected.
    ResourcesTest::QtMessages messages;
    findAction(ResourceActions::actionsFor(brush, &undoStack), "Export resource...")->trigger();
    answers.finish();
    EXPECT_TRUE(answers.done()) << answers.seen.join(", ").toStdString();
    EXPECT_TRUE(text.startsWith("The resource could not be exported:")) << text.toStdString();
    EXPECT_TRUE(messages.texts.filter("[DBG ERROR][Shelf]").size() == 1) << messages.texts.join("\n").toStdString();
}

TEST_F(ShelfActions, ACustomPreviewIsSetUpdatedAndRemovedFromTheMenu)
{
    const QString image = path("custom.png");
    // Twice as wide as high while the preview size set below is square. Fitting 32 x 16 into 64 x
    // 64 with the aspect ratio kept scales by 2 and gives 64 x 32, so a stretched or unscaled
    // image would fail the size check.
    QImage green(32, 16, QImage::Format_ARGB32);
    green.fill(Qt::green);
    ASSERT_TRUE(green.save(image));
    previews.setHints(PreviewComputationHints(QSize(64, 64), 1, 1));

    test::ModalAnswers answers;
    answers.thenFile(image);
    findAction(ResourceActions::actionsFor(stone.get(), &undoStack), "Set custom preview...")->trigger();
    answers.finish();
    EXPECT_TRUE(answers.unexpected.isEmpty()) << answers.unexpected.join(", ").toStdString();
    ASSERT_TRUE(previews.hasCustomPreview(stone.get()));
    const QImage stored = stone->metaData(MetaDataKeys::customPreview()).value<QImage>();
    EXPECT_EQ(stored.size(), QSize(64, 32)); // scaled into the preview size
    EXPECT_EQ(stored.pixel(10, 10), qRgb(0, 255, 0));

    // Built again because the existing preview changes the entries: Set gives way to Update and
    // Remove, and comes back once the preview is removed.
    ResourceActions::ActionList actions = ResourceActions::actionsFor(stone.get(), &undoStack);
    EXPECT_TRUE(findAction(actions, "Update custom preview..."));
    ASSERT_TRUE(findAction(actions, "Remove custom preview"));
    findAction(actions, "Remove custom preview")->trigger();
    EXPECT_FALSE(previews.hasCustomPreview(stone.get()));
    EXPECT_TRUE(findAction(ResourceActions::actionsFor(stone.get(), &undoStack), "Set custom preview..."));
}

TEST_F(ShelfActions, UpdatingAPresetFromTheCurrentToolIsOneUndoStep)
{
    ResourcePreset* brush = brushPreset("brush");
    SelectionLog selection;
    Object tool = ToolPresetTest::makeTool(document, "DataActionPaint");
    tool.setPrimitive("opacity", Primitive(0.75f));
    // Reads the value from the preset's data at each call, so one expression serves before and
    // after the update, undo and redo.
    const auto opacity = [&] { return brush->root().getObject("preset").getPrimitive("opacity").floatValue(); };
    ASSERT_FLOAT_EQ(opacity(), 0.25f);

    // Nothing edited: nothing pushed.
    findAction(ResourceActions::actionsFor(brush, &undoStack), "Update from current tool")->trigger();
    // The entry is disabled while no tool is being edited, and triggering a disabled QAction emits
    // nothing.
    EXPECT_EQ(undoStack.count(), 0);

    // The edited tool carries opacity 0.75 against the preset's 0.25, so the value alone tells
    // which state is applied.
    K7AppState::instance()->setEditedAction(tool);
    ResourceActions::ActionList actions = ResourceActions::actionsFor(brush, &undoStack);
    QAction* update = findAction(actions, "Update from current tool");
    ASSERT_TRUE(update);
    EXPECT_TRUE(update->isEnabled());
    update->trigger();
    ASSERT_EQ(undoStack.count(), 1);
    EXPECT_EQ(undoStack.undoText(), "preset <i>brush</i> updated.");
    EXPECT_FLOAT_EQ(opacity(), 0.75f);

    undoStack.undo();
    EXPECT_FLOAT_EQ(opacity(), 0.25f);
    // One selection is recorded over the first update and its undo together.
    EXPECT_EQ(selection.selected, QStringList({ "brush" }));
    undoStack.redo();
    EXPECT_FLOAT_EQ(opacity(), 0.75f);
    // Pushing a command runs its redo, so the three calls are the push, the undo and the explicit
    // redo; undo also goes through the agent's update.
    EXPECT_EQ(agent.calls, QStringList({ "update brush", "update brush", "update brush" }));
}

TEST_F(ShelfActions, DeletingAPresetIsUndoneByRestoringIt)
{
    ResourcePreset* brush = brushPreset("brush");
    ResourceLayersPreset* rust = layersPreset("rust");
    SelectionLog selection;

    findAction(ResourceActions::actionsFor(brush, &undoStack), "Delete")->trigger();
    ASSERT_EQ(undoStack.count(), 1);
    EXPECT_EQ(undoStack.undoText(), "preset <i>brush</i> deleted.");
    undoStack.undo();
    EXPECT_EQ(selection.selected, QStringList({ "brush" }));

    // A restore that fails selects nothing; a delete that fails leaves no undo step.
    agent.restoreSucceeds = false;
    // The previous undo left the command undone, so the preset has to be deleted again before
    // another restore can be tried.
    undoStack.redo();
    undoStack.undo();
    EXPECT_EQ(selection.selected, QStringList({ "brush" }));
    // Leaves the brush command in the done state. Pushing onto a stack with undone commands
    // discards them, and then the count and text below could not show that the brush step survived
    // the failed delete.
    undoStack.redo();
    agent.deleteSucceeds = false;
    findAction(ResourceActions::actionsFor(rust, &undoStack), "Delete")->trigger();
    EXPECT_EQ(undoStack.count(), 1);
    EXPECT_EQ(undoStack.undoText(), "preset <i>brush</i> deleted.");
    EXPECT_EQ(agent.calls,
        QStringList(
            { "delete brush", "restore brush", "delete brush", "restore brush", "delete brush", "delete rust" }));

    // A command whose preset is gone does nothing.
    agent.calls.clear();
    // Dropping the fixture's owner destroys the preset while its command stays on the stack. The
    // loop breaks at once because erase invalidates the iterator.
    for (auto it = owners.begin(); it != owners.end(); ++it)
        if ((*it)->get() == brush) {
            owners.erase(it);
            break;
        }
    undoStack.undo();
    undoStack.redo();
    EXPECT_TRUE(agent.calls.isEmpty());
}

TEST_F(ShelfActions, TheFileManagerShowsTheOriginOrABoxSaysItCannotStart)
{
    // Kept so that the search path can be put back before the final checks.
    const QByteArray oldPath = qgetenv("PATH");
    const QString bin = path("bin");
    QDir().mkpath(bin);
    const QString record = path("xdg-open.txt");
    QFile script(QDir(bin).filePath("xdg-open"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\necho \"$@\" > '%1'\n").arg(record).toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile origin(path("stone.png"));
    ASSERT_TRUE(origin.open(QIODevice::WriteOnly));
    origin.close();
    stone->setMetaData(MetaDataKeys::originUrl(), QUrl::fromLocalFile(path("stone.png")));

    qputenv("PATH", bin.toLocal8Bit());
    findAction(ResourceActions::actionsFor(stone.get(), &undoStack), "Show in File Manager...")->trigger();
    QFile recorded(record);
    // The program runs in its own process, so its output is polled for, up to 100 times 20 ms or
    // about two seconds.
    for (int i = 0; i < 100 && !recorded.exists(); ++i)
        QTest::qWait(20);
    ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
    // The folder is passed, not the file. The canonical path is compared because a temporary
    // directory may be reached through a symbolic link.
    EXPECT_EQ(QString::fromUtf8(recorded.readAll()).trimmed(), QDir(dir.path()).canonicalPath());

    // With a folder that holds no xdg-open the start fails, which leads to the message box.
    qputenv("PATH", path("nowhere").toLocal8Bit());
    test::ModalAnswers answers;
    QString title;
    QString text;
    answers.then(QStringLiteral("shelf_error_explorer_message_box"), [&](QWidget* widget) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        title = box->windowTitle();
        text = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    findAction(ResourceActions::actionsFor(stone.get(), &undoStack), "Show in File Manager...")->trigger();
    answers.finish();
    qputenv("PATH", oldPath);
    EXPECT_TRUE(answers.done());
    EXPECT_EQ(title, "Launching File Manager failed");
    EXPECT_EQ(text, "Unable to start the file manager");
}

TEST_F(ShelfActions, TheUploadIsHandedToTheOnlineServicesWhenThereAreAny)
{
    struct RecordingUpload : IResourceUpload
    {
        explicit RecordingUpload(QStringList& log_)
            : log(log_)
        {
        }
        void upload(AbstractResource* resource) override { log << resource->name(); }
        // A reference to the test's list, so the record outlives the upload object.
        QStringList& log;
    };
    QStringList uploads;
    // With no factory set the trigger has to be harmless; the single entry expected at the end
    // comes from the second trigger.
    findAction(ResourceActions::actionsFor(stone.get(), &undoStack), "Export to Tavrel Share...")->trigger();
    setResourceUploadFactory([&] { return std::make_unique<RecordingUpload>(uploads); });
    findAction(ResourceActions::actionsFor(stone.get(), &undoStack), "Export to Tavrel Share...")->trigger();
    // The factory captures the local list by reference, so it is removed before that list goes out
    // of scope.
    setResourceUploadFactory({});
    EXPECT_EQ(uploads, QStringList({ "stone.png" }));
}

// A shelf view's context menu: the resource's actions, with no application shortcut firing while it is open.
TEST_F(ShelfActions, AShelfViewsContextMenuShowsTheActionsAndBlocksShortcutsMeanwhile)
{
    KeyboardShortcutsBlocker blocker;
    ResourcesView view(ResourcesFilter(QStringLiteral("All"), QString(), AbstractResource::Usages(AbstractResource::TEXTURE)));
    auto* shortcut = new QAction(&view);
    shortcut->setShortcut(QKeySequence(Qt::Key_F7));
    shortcut->setShortcutContext(Qt::ApplicationShortcut);
    // A QAction's shortcut takes effect once the action is added to a widget.
    view.addAction(shortcut);
    view.setGeometry(100, 100, 600, 400);
    int fired = 0;
    QObject::connect(shortcut, &QAction::triggered, [&] { ++fired; });
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QApplication::setActiveWindow(&view);

    ShelfResourcesviewDelegate delegate(&undoStack);
    QStringList shown;
    QPoint at;
    QTimer timer;
    timer.setInterval(20);
    // contextMenu does not return while the menu is open, so the menu is inspected from a timer
    // that runs in its event loop. Ticks before the popup exists return early and try again 20 ms
    // later.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        // Stopped first, so that the entries are recorded once even if the key events below let
        // further events run.
        timer.stop();
        for (QAction* action : menu->actions())
            shown << (action->isSeparator() ? QStringLiteral("|") : action->text());
        at = menu->pos();
        QTest::keyClick(&view, Qt::Key_F7);
        // Closes the menu, which lets contextMenu return to the test.
        QTest::keyClick(menu, Qt::Key_Escape);
    });
    timer.start();
    delegate.contextMenu(&view, QPoint(10, 10), stone.get());
    timer.stop();
    shown.removeAll(QString()); // the properties pane
    EXPECT_EQ(shown,
        QStringList({ "|", "|", "Export resource...", "Export to Tavrel Share...", "Set custom preview...", "|", "Close" }));
    // The point passed in is relative to the list's viewport, not to the whole view.
    EXPECT_EQ(at, view.resourcesList()->viewport()->mapToGlobal(QPoint(10, 10)));
    EXPECT_EQ(fired, 0);
    QTest::keyClick(&view, Qt::Key_F7);
    // The same key does fire once the menu is closed, which proves that the zero above came from
    // blocking and not from a broken shortcut.
    EXPECT_EQ(fired, 1);

    // A resource without actions opens no menu.
    auto* unknown = own(new ResourcesTest::TestResource("mesh", shelf));
    bool menuShown = false;
    // Queued beforehand: it would run inside the menu's event loop, or in the qWait below if none
    // opens. Closing an unexpected popup keeps the test from hanging.
    QTimer::singleShot(0, [&] {
        menuShown = QApplication::activePopupWidget() != nullptr;
        if (auto* menu = QApplication::activePopupWidget())
            menu->close();
    });
    delegate.contextMenu(&view, QPoint(10, 10), unknown);
    QTest::qWait(20);
    EXPECT_FALSE(menuShown);
}

} // namespace
} // namespace Qvx::ShelfTest
