// The texture-set reassignment dialog on the mesh of three named materials (Bare, Metal, Wood): its form, the
// drops between the slots and the disabled list with the dialog's own undo, removal marks and their look, and
// Apply, which edits the document once, outside every undo stack, with the viewer's edition closed around it.

#include "painteditor/src/RemappingDialog.h"

#include "PanelsFixture.h"
#include "RemappingDialogDriver.h"
#include "ThreeMaterialsMesh.h"
#include "data/src/Primitive.h"
#include "datautils/src/DataModifier.h"
#include "datautils/src/MaterialPresenter.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7applicationstate/src/K7Event.h"
#include "k7widgets/src/ElidedLabel.h"
#include "k7widgets/src/Style.h"
#include "painteditor/src/TextureSetsView.h"

#include <QAction>
#include <QBoxLayout>
#include <QCursor>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>

namespace Qvx::test {
namespace {

// The fixture also uses 99 for "Old", which matches none of these, and 0 for "Spare", which is
// assigned to nothing.
constexpr uint64_t kBare = 11, kMetal = 12, kWood = 13;

// The viewer's side of Apply, as a log of calls with the uid "Old" holds at each.
class RecordingEdition : public RemappingEdition
{
public:
    // The scene and the call log are borrowed. The dialog owns this object, so both must live
    // until the dialog is deleted, which TearDown does first.
    RecordingEdition(ResourceScene* scene, QStringList* calls, Object watched)
        : scene_(scene)
        , calls_(calls)
        , watched_(watched)
    {
    }
    ResourceScene* sceneResource() const override { return scene_; }
    void closeEdition() override { *calls_ << QStringLiteral("close %1").arg(uid()); }
    // The words "scene" and "document" are added only when the arguments are the very scene given
    // at construction and the application state's document, so one string comparison checks the
    // call and its arguments.
    void openEdition(AbstractArchive*, ResourceScene* scene, const Object& document) override
    {
        *calls_ << QStringLiteral("open %1%2%3")
                       .arg(uid())
                       .arg(scene == scene_ ? " scene" : "")
                       .arg(document == K7AppState::instance()->document() ? " document" : "");
    }

private:
    // Read afresh at each call. A logged 99 at the close and 11 at the open therefore shows that
    // the document was edited between the two.
    quint64 uid() const { return MaterialPresenter(watched_).sceneMaterialUid(); }
    ResourceScene* scene_;
    QStringList* calls_;
    Object watched_;
};

class RemappingDialogTest : public PanelsFixture
{
protected:
    void SetUp() override
    {
        PanelsFixture::SetUp();
        makeShortcuts();
        const QString failure = mesh.start({ { "Bare", kBare }, { "Metal", kMetal }, { "Wood", kWood } });
        // TearDown still runs after this skip, so it has to cope with a dialog that was never
        // made.
        if (!failure.isEmpty())
            GTEST_SKIP() << failure.toStdString();
        // The base fixture's material becomes "Wood", so the document lists Wood, metal, Old and
        // Spare in that order once the loop is done.
        sets["Wood"] = material;
        name(material, "Wood", kWood);
        stacks["Wood"] = stack;
        // The set is spelt "metal" and the mesh material "Metal": the two are matched by uid, not
        // by name.
        for (const auto& [setName, uid] : { std::make_pair("metal", kMetal), std::make_pair("Old", uint64_t(99)),
                 std::make_pair("Spare", uint64_t(0)) }) {
            Object set = context->createObject("DataMaterial");
            name(set, setName, uid);
            Object setStack = context->createObject("DataMaterialStack");
            setStack.setObject("stack", context->createObject("DataStackLayers"));
            set.appendObject("stacks", setStack);
            MaterialPresenter(set).setUsed(uid == kMetal);
            document.appendObject("materials", set);
            sets[setName] = set;
            stacks[setName] = setStack;
        }
        openDocument();
    }
    void TearDown() override
    {
        // A test may stop between setting the drag source and clearing it, and the border test
        // leaves it set. Clearing it here keeps the dialog class from holding an entry that the
        // next statement deletes.
        RemappingDialog::setSourceOfSourcelessDrags(nullptr);
        // The dialog was given the mesh's scene and goes before it. The pointer may be null here,
        // which delete accepts.
        delete dialog;
        // These handles refer to objects of the base fixture's context, so they are let go before
        // that fixture is torn down.
        sets.clear();
        stacks.clear();
        mesh.stop();
        PanelsFixture::TearDown();
    }

    static void name(Object set, const std::string& text, uint64_t uid)
    {
        set.setPrimitive("sceneMaterialName", Primitive(text));
        set.setPrimitive("sceneMaterialUID", Primitive(uid));
    }

    void open()
    {
        QList<Object> given;
        // This order is neither alphabetical nor the document's, so the order seen in layout()
        // must come from the dialog itself.
        for (const char* setName : { "Spare", "Wood", "Old", "metal" })
            given << sets[setName];
        dialog = new RemappingDialog(mesh.scene.get(), given,
            std::make_unique<RecordingEdition>(mesh.scene.get(), &calls, sets["Old"]), window());
    }

    // Opened and shown with the application's style sheet.
    void openStyled()
    {
        // The assertions in this helper return from the helper alone, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        QFile sheet(QStringLiteral(LIMNEX_TEST_DATA_DIR "/../../../k7paint/resources/style.qss"));
        ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
        open();
        dialog->setStyleSheet(QString::fromUtf8(sheet.readAll()));
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        // The display's pointer, where an earlier test left it, would paint an entry hovered.
        QCursor::setPos(dialog->frameGeometry().bottomRight() + QPoint(40, 40));
        // Moving the pointer takes effect through events that arrive later, so this waits until no
        // widget counts as hovered.
        ASSERT_TRUE(QTest::qWaitFor(
            [this] {
                for (QWidget* widget : dialog->findChildren<QWidget*>())
                    if (widget->underMouse())
                        return false;
                return true;
            },
            5000));
    }

    // Gives null when no child has both this object name and the type T.
    template <class T = QWidget> T* part(const char* objectName) const
    {
        return dialog->findChild<T*>(QLatin1String(objectName));
    }
    // Without a second argument the whole dialog is searched; with a row, only what lies inside
    // it, which is how layout() finds the entry a slot holds.
    QList<QWidget*> ofClass(const char* className, QWidget* under = nullptr) const
    {
        return widgetsOfClass(under ? under : dialog.data(), className);
    }
    QWidget* entry(const QString& setName) const { return textureSetEntry(dialog, setName); }
    QWidget* slot(const QString& meshName) const { return meshMaterialSlot(dialog, meshName); }
    // "row:entry|..." in row order, then " / " and the disabled list in its order.
    QString layout() const
    {
        QStringList rows;
        // The layouts are walked instead of the child lists, because layout order is the order on
        // screen while child order depends on when widgets were given their parent. At opening
        // this yields "Bare:-|Metal:metal|Wood:Wood / Old Spare".
        auto* associations = part<QWidget>("scroll_associations_contents")->layout();
        for (int i = 0; i < associations->count(); ++i) {
            QWidget* row = associations->itemAt(i)->widget();
            // Items without a widget, such as stretches, are passed over.
            if (!row)
                continue;
            const QString meshName
                = row->findChild<QWidget*>(QStringLiteral("mesh_name"))->findChild<ElidedLabel*>()->text();
            const QList<QWidget*> held = ofClass("Qvx::DraggableTextureSet", row);
            rows << meshName + ":" + (held.isEmpty() ? QStringLiteral("-") : entryName(held[0]));
        }
        QStringList disabled;
        QLayout* list = part<QWidget>("scroll_unreferenced_contents")->layout();
        for (int i = 0; i < list->count(); ++i)
            if (QWidget* widget = list->itemAt(i)->widget())
                disabled << entryName(widget);
        return rows.join('|') + " / " + disabled.join(' ');
    }
    QString status() const { return part<QLabel>("userInfo")->text(); }
    bool canApply() const { return part<QPushButton>("btn_remap")->isEnabled(); }

    // A drag of `dragged` entered onto `target` and, when accepted, dropped there; the text shown meanwhile.
    bool drop(QWidget* target, QWidget* dragged, QString* hoverText = nullptr)
    {
        // The text is read between the enter event and the drop, also when the enter is refused,
        // since afterwards the dialog shows its idle text again.
        return dropEntry(target, dragged, [&] {
            if (hoverText)
                *hoverText = status();
        });
    }
    QPushButton* undo() const { return part<QPushButton>("btn_undo"); }
    QPushButton* redo() const { return part<QPushButton>("btn_redo"); }

    ThreeMaterialsScene mesh;
    // Keyed by the names given in SetUp.
    std::map<QString, Object> sets, stacks;
    // Becomes null when the dialog is deleted, so a test can delete it and open another without
    // TearDown deleting it twice.
    QPointer<RemappingDialog> dialog;
    QStringList calls;
};

const QString kInitial = QStringLiteral("Bare:-|Metal:metal|Wood:Wood / Old Spare");
const QString kIdleMissing = QStringLiteral("Disabled texture sets can't be edited.<br>To be able to edit one of them, "
                                            "assign it to one of the mesh materials by drag and dropping it.");
const QString kIdleFull = QStringLiteral("Drag and Drop Texture Sets to reassign them to the Mesh materials.");
const QString kHoverSlot
    = QStringLiteral("Drag and Drop a texture set in the \"project\" list to assign it to a mesh material.");
const QString kHoverList
    = QStringLiteral("Drag and Drop a texture set in the \"disabled\" list to make it non-editable.");

TEST_F(RemappingDialogTest, OpensWithTheRowsAndTheDisabledListInNameOrderAndNothingToUndo)
{
    open();
    EXPECT_EQ(dialog->objectName(), QStringLiteral("RemappingDialog"));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Texture Sets Reassignment"));
    EXPECT_EQ(dialog->size(), QSize(600, 400));
    EXPECT_EQ(part<QLabel>("label_unreferenced")->text(), QStringLiteral("Disabled Texture Sets"));
    EXPECT_EQ(part<QLabel>("label_associated")->text(), QStringLiteral("Project Texture Sets"));
    EXPECT_EQ(part<QLabel>("label_new")->text(), QStringLiteral("Mesh Materials"));
    // Compared as std::string so that a failure prints readable text.
    EXPECT_EQ(layout().toStdString(), kInitial.toStdString());
    EXPECT_FALSE(undo()->isEnabled());
    EXPECT_FALSE(redo()->isEnabled());
    EXPECT_FALSE(canApply()) << "Bare has no texture set";
    EXPECT_EQ(status(), kIdleMissing);

    auto* placeholder = slot("Bare")->findChild<QLabel*>(QStringLiteral("placeholder"));
    EXPECT_EQ(placeholder->text(), QStringLiteral("Texture Set Required"));
    EXPECT_FALSE(placeholder->isHidden());
    EXPECT_TRUE(slot("Metal")->findChild<QLabel*>(QStringLiteral("placeholder"))->isHidden());
    // The "host" property follows whether the slot holds an entry.
    EXPECT_FALSE(slot("Bare")->property("host").toBool());
    EXPECT_TRUE(slot("Metal")->property("host").toBool());

    QWidget* old = entry("Old");
    EXPECT_EQ(old->findChild<QLabel*>(QStringLiteral("icon"))->text(), QStringLiteral("<big>\u2261</big>"));
    EXPECT_EQ(old->toolTip(), QStringLiteral("No description"));
    EXPECT_EQ(old->findChild<QLabel*>(QStringLiteral("deleteFlag"))->text(), QStringLiteral("Delete"));
    // The dialog is not shown in this test, so widgets are checked with isHidden, which reads
    // their own state; isVisible would be false for all of them.
    EXPECT_TRUE(old->findChild<QLabel*>(QStringLiteral("deleteFlag"))->isHidden());
    auto* remove = old->findChild<QToolButton*>(QStringLiteral("removeButton"));
    EXPECT_EQ(remove->toolTip(), QStringLiteral("Remove the texture set"));
    EXPECT_FALSE(remove->isHidden()) << "shown in the disabled list";
    EXPECT_TRUE(entry("Wood")->findChild<QToolButton*>(QStringLiteral("removeButton"))->isHidden()) << "in a slot";
}

TEST_F(RemappingDialogTest, TwoTextureSetsOfOneMeshMaterialLeaveTheSecondAtTheEndOfTheDisabledList)
{
    Object twin = context->createObject("DataMaterial");
    name(twin, "Wood B", kWood);
    document.appendObject("materials", twin);
    // The twin comes first in the list, yet "Wood" gets the slot, so the order given does not
    // decide. "metal" is left out, which is why its row is empty.
    dialog = new RemappingDialog(mesh.scene.get(), { twin, sets["Wood"], sets["Old"] },
        std::make_unique<RecordingEdition>(mesh.scene.get(), &calls, sets["Old"]), window());
    EXPECT_EQ(layout().toStdString(), std::string("Bare:-|Metal:-|Wood:Wood / Old Wood B"));
    // A widget without a parent is its own window, so an entry left unparented would fail here.
    EXPECT_EQ(entry("Wood B")->window(), dialog.data()) << "no stray top-level window";
}

struct DropCase
{
    const char* name;
    const char* dragged;
    const char* target; // a mesh material's row, or "" for the disabled list
    // Whether the enter event and the drop are both taken; a refused drag must leave no undo step.
    bool accepted;
    const char* hover; // "slot", "list" or "" (unchanged)
    // Null for a refused drop, where the layout must still be the initial one.
    const char* after;
    // True only when the drop leaves no slot empty. Of these cases that is "Old" onto Bare, as the
    // others leave a row showing "-".
    bool canApply;
};

TEST_F(RemappingDialogTest, EachDropIsOneUndoStepOrRefused)
{
    const DropCase cases[] = {
        { "slot to an empty slot", "metal", "Bare", true, "slot", "Bare:metal|Metal:-|Wood:Wood / Old Spare", false },
        { "disabled to an empty slot", "Old", "Bare", true, "slot", "Bare:Old|Metal:metal|Wood:Wood / Spare", true },
        { "disabled onto an occupied slot swaps", "Spare", "Wood", true, "slot",
            "Bare:-|Metal:metal|Wood:Spare / Old Wood", false },
        { "slot onto an occupied slot swaps", "metal", "Wood", true, "slot", "Bare:-|Metal:Wood|Wood:metal / Old Spare",
            false },
        { "onto its own slot", "Wood", "Wood", false, "", nullptr, false },
        { "slot to the disabled list", "Wood", "", true, "list", "Bare:-|Metal:metal|Wood:- / Old Spare Wood", false },
        { "disabled list onto itself", "Old", "", false, "", nullptr, false },
    };
    for (const DropCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a new dialog. Drops change the dialog and not the document, so it
        // opens with the initial layout again.
        delete dialog;
        open();
        QWidget* target = *c.target ? slot(QLatin1String(c.target)) : part<QWidget>("scroll_unreferenced");
        QString hover;
        EXPECT_EQ(drop(target, entry(QLatin1String(c.dragged)), &hover), c.accepted);
        // A refused drag must not change the text, so the idle one is expected during the hover.
        const QString wanted = QLatin1String(c.hover) == "slot" ? kHoverSlot
            : QLatin1String(c.hover) == "list"                  ? kHoverList
                                                                : kIdleMissing;
        EXPECT_EQ(hover, wanted);
        // The property must be false after the drop, or the target would keep looking hovered.
        EXPECT_FALSE(target->property("drag-hover").toBool());
        if (!c.accepted) {
            EXPECT_EQ(layout().toStdString(), kInitial.toStdString());
            EXPECT_FALSE(undo()->isEnabled());
            continue;
        }
        EXPECT_EQ(layout().toStdString(), c.after);
        EXPECT_EQ(canApply(), c.canApply);
        EXPECT_EQ(status(), c.canApply ? kIdleFull : kIdleMissing);
        ASSERT_TRUE(undo()->isEnabled());
        // A swap moves two entries but must be undone by one click, after which nothing is left to
        // undo. The redo then has to give the same layout again.
        QTest::mouseClick(undo(), Qt::LeftButton);
        EXPECT_EQ(layout().toStdString(), kInitial.toStdString()) << "one step";
        EXPECT_FALSE(undo()->isEnabled());
        ASSERT_TRUE(redo()->isEnabled());
        QTest::mouseClick(redo(), Qt::LeftButton);
        EXPECT_EQ(layout().toStdString(), c.after);
    }
}

TEST_F(RemappingDialogTest, ARemovalMarkIsAStepShowsTheWarningInRedAndAMoveClearsIt)
{
    ASSERT_NO_FATAL_FAILURE(openStyled());
    QWidget* old = entry("Old");
    auto* remove = old->findChild<QToolButton*>(QStringLiteral("removeButton"));
    auto* flag = old->findChild<QLabel*>(QStringLiteral("deleteFlag"));
    // Inside the entry's right margin, where only its background paints.
    const QPoint sample(old->width() - 4, old->height() / 2);
    // Kept to compare with after the undo. grab() paints the entry into an image with the style
    // sheet applied, so the colours checked are the ones drawn.
    const QColor before = old->grab().toImage().pixelColor(sample);
    EXPECT_EQ(before, QColor(0x4d, 0x4d, 0x4d));

    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_TRUE(old->property("removed").toBool());
    EXPECT_FALSE(flag->isHidden());
    EXPECT_EQ(remove->toolTip(), QStringLiteral("Restore the texture set"));
    const QString warning = QStringLiteral("<br><font color=\"%1\">Removing a texture set is not cancelable, you will "
                                           "lost your data.</font>")
                                .arg(Style::roleColor(4).name());
    // The warning is added to the idle text and does not replace it. Bare is still empty, so that
    // text is the one about disabled sets.
    EXPECT_EQ(status(), kIdleMissing + warning);
    EXPECT_EQ(old->grab().toImage().pixelColor(sample), QColor(0x69, 0x15, 0x08))
        << "was " << before.name().toStdString();

    QTest::mouseClick(undo(), Qt::LeftButton);
    EXPECT_FALSE(old->property("removed").toBool());
    EXPECT_TRUE(flag->isHidden());
    EXPECT_EQ(status(), kIdleMissing);
    EXPECT_EQ(old->grab().toImage().pixelColor(sample), before);
    QTest::mouseClick(redo(), Qt::LeftButton);
    EXPECT_TRUE(old->property("removed").toBool());

    // The drop fills the last empty slot and clears the only mark, so the status below changes to
    // the other idle text and loses the warning.
    ASSERT_TRUE(drop(slot("Bare"), old));
    EXPECT_FALSE(old->property("removed").toBool()) << "a move clears the mark";
    EXPECT_TRUE(flag->isHidden());
    EXPECT_TRUE(remove->isHidden());
    EXPECT_EQ(status(), kIdleFull);
    // The move and the clearing of the mark form one step: a single undo puts the entry back and
    // marks it again.
    QTest::mouseClick(undo(), Qt::LeftButton);
    EXPECT_EQ(layout().toStdString(), kInitial.toStdString());
    EXPECT_TRUE(old->property("removed").toBool()) << "back in the list with its mark";
    EXPECT_FALSE(flag->isHidden());
}

TEST_F(RemappingDialogTest, AnAcceptedDragOverASlotDrawsTheDashedBlueBorderUntilItLeaves)
{
    ASSERT_NO_FATAL_FAILURE(openStyled());
    QWidget* bare = slot("Bare");
    // Counts the pixels of exactly the border's blue; each comparison adds 0 or 1.
    auto blue = [&] {
        const QImage image = bare->grab().toImage();
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += image.pixelColor(x, y) == QColor(0x1a, 0x8d, 0xff);
        return count;
    };
    const QColor edge = bare->grab().toImage().pixelColor(2, bare->height() / 2);
    EXPECT_EQ(edge, QColor(0x4d, 0x4d, 0x4d)) << "the slot's border, not hidden by its placeholder";
    EXPECT_EQ(blue(), 0);
    // The events are sent one by one instead of through drop(), because the slot has to be painted
    // while the drag is still over it.
    RemappingDialog::setSourceOfSourcelessDrags(entry("Old"));
    QMimeData mime;
    QDragEnterEvent enter(bare->rect().center(), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bare, &enter);
    ASSERT_TRUE(enter.isAccepted());
    EXPECT_EQ(status(), kHoverSlot);
    // Solid one-pixel lines along the top and bottom would give only twice the width, and dashes
    // fewer, so the count needs a thicker border or one that runs along the sides too.
    EXPECT_GT(blue(), 2 * bare->width()) << "a dashed border all round";
    QDragLeaveEvent leave;
    QApplication::sendEvent(bare, &leave);
    EXPECT_EQ(blue(), 0);
    EXPECT_EQ(status(), kIdleMissing);
}

TEST_F(RemappingDialogTest, ApplyEditsTheDocumentOnceBetweenCloseAndOpenAndPostsTheAssignedStacks)
{
    // An older step of the project that touched the set about to be removed.
    {
        DataModifier modifier(K7AppState::instance()->undoStack());
        // Renamed and then named back: the project's stack now holds a change to this set, while
        // the dialog still shows it as "Spare".
        modifier.setPrimitive(sets["Spare"], QStringLiteral("sceneMaterialName"), Primitive(std::string("Spare 2")),
            QStringLiteral("Rename"));
        modifier.setPrimitive(sets["Spare"], QStringLiteral("sceneMaterialName"), Primitive(std::string("Spare")),
            QStringLiteral("Rename"));
    }
    const int projectSteps = K7AppState::instance()->undoStack()->count();
    open();
    QList<Object> posted;
    // Other events pass by unnoticed. The post goes into the same log as the edition's calls, so
    // their order can be checked in one comparison.
    QObject::connect(K7AppState::instance(), &K7AppState::eventPosted, dialog, [&](const K7Event* event) {
        if (auto* stale = dynamic_cast<const InvalidateStacksRenderCache*>(event)) {
            posted = stale->stacks;
            calls << QStringLiteral("post");
        }
    });
    // This fills Bare, the last empty slot, which enables Apply. The removal mark on "Spare" does
    // not hold it back.
    ASSERT_TRUE(drop(slot("Bare"), entry("Old")));
    QTest::mouseClick(entry("Spare")->findChild<QToolButton*>(QStringLiteral("removeButton")), Qt::LeftButton);
    ASSERT_TRUE(canApply());
    QTest::mouseClick(part<QPushButton>("btn_remap"), Qt::LeftButton);

    EXPECT_EQ(dialog->result(), int(QDialog::Accepted));
    // "Old" holds 99 when the edition closes and 11 when it opens again, so the document was
    // edited in between. The stacks are posted only after the opening.
    EXPECT_EQ(calls, (QStringList { "close 99", QStringLiteral("open %1 scene document").arg(kBare), "post" }));
    ASSERT_EQ(document.arraySize("materials"), 3u) << "Spare removed";
    // The three sets that stay keep their order in the document.
    EXPECT_EQ(document.getObjectAt("materials", 0), sets["Wood"]);
    EXPECT_EQ(document.getObjectAt("materials", 1), sets["metal"]);
    EXPECT_EQ(document.getObjectAt("materials", 2), sets["Old"]);
    EXPECT_EQ(MaterialPresenter(sets["Old"]).sceneMaterialUid(), kBare);
    EXPECT_TRUE(MaterialPresenter(sets["Old"]).isUsed());
    EXPECT_EQ(MaterialPresenter(sets["Wood"]).sceneMaterialUid(), kWood) << "left in its slot";
    // "Wood" and "metal" kept their slots, so their stacks are not posted.
    EXPECT_EQ(posted, (QList<Object> { stacks["Old"] })) << "the newly used set's stacks";
    // Apply leaves the count where it was before the dialog opened: the dialog's own steps and the
    // document edit add nothing here.
    EXPECT_EQ(K7AppState::instance()->undoStack()->count(), projectSteps) << "nothing undoable";

    // Undoing the older step touches a set that left the document: nothing comes back.
    QAction* projectUndo = undoAction();
    ASSERT_NE(projectUndo, nullptr);
    projectUndo->trigger();
    EXPECT_EQ(document.arraySize("materials"), 3u);
    EXPECT_EQ(MaterialPresenter(sets["Old"]).sceneMaterialUid(), kBare);
}

TEST_F(RemappingDialogTest, ApplyMovesAStaleSetToZeroAndApplyWithNothingToChangeDoesNothing)
{
    // With the uid of Bare, "Old" goes straight to that slot at opening, so no row is empty and
    // Apply is enabled without a drop.
    sets["Old"].setPrimitive("sceneMaterialUID", Primitive(kBare));
    {
        open();
        EXPECT_EQ(layout().toStdString(), std::string("Bare:Old|Metal:metal|Wood:Wood / Spare"));
        QTest::mouseClick(part<QPushButton>("btn_remap"), Qt::LeftButton);
        EXPECT_EQ(dialog->result(), int(QDialog::Accepted));
        // With nothing to change, the edition is neither closed nor opened.
        EXPECT_TRUE(calls.isEmpty()) << calls.join(',').toStdString();
        EXPECT_EQ(document.arraySize("materials"), 4u);
    }
    delete dialog;
    // A set left in the disabled list that still names a mesh material that is gone.
    sets["Spare"].setPrimitive("sceneMaterialUID", Primitive(uint64_t(42)));
    open();
    // The four drops end where they began: metal leaves its slot, "Spare" passes through it and
    // goes back to the list, and metal returns. What Apply has left to change is the uid 42 that
    // "Spare" still stores.
    ASSERT_TRUE(drop(part<QWidget>("scroll_unreferenced"), entry("metal")));
    ASSERT_TRUE(drop(slot("Metal"), entry("Spare")));
    ASSERT_TRUE(drop(part<QWidget>("scroll_unreferenced"), entry("Spare")));
    ASSERT_TRUE(drop(slot("Metal"), entry("metal")));
    ASSERT_TRUE(canApply());
    QTest::mouseClick(part<QPushButton>("btn_remap"), Qt::LeftButton);
    // One close and one open; this test does not log posted events.
    EXPECT_EQ(calls.size(), 2);
    // 42 names no material of the mesh, so Apply resets it to 0 for a set in the disabled list.
    EXPECT_EQ(MaterialPresenter(sets["Spare"]).sceneMaterialUid(), 0u);
    EXPECT_FALSE(MaterialPresenter(sets["Spare"]).isUsed());
}

TEST_F(RemappingDialogTest, CancelLeavesTheDocumentAlone)
{
    open();
    ASSERT_TRUE(drop(slot("Bare"), entry("Old")));
    QTest::mouseClick(part<QPushButton>("btn_cancel"), Qt::LeftButton);
    EXPECT_EQ(dialog->result(), int(QDialog::Rejected));
    EXPECT_TRUE(calls.isEmpty());
    // The move lived in the dialog alone, so the uid from SetUp is still there.
    EXPECT_EQ(MaterialPresenter(sets["Old"]).sceneMaterialUid(), 99u);
}

TEST_F(RemappingDialogTest, ARealDragFromASlotToTheDisabledListMovesTheEntry)
{
    // xdotool moves the pointer of an X server, so other platforms skip.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X display (xvfb-run) for xdotool";
    open();
    dialog->show();
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog, 5000));
    QWidget* wood = entry("Wood");
    QWidget* icon = wood->findChild<QLabel*>(QStringLiteral("icon"));
    QWidget* list = part<QWidget>("scroll_unreferenced");
    // The drag runs its own event loop from the first move on, so the whole gesture goes to xdotool at once.
    QStringList gesture;
    // xdotool takes screen coordinates, hence the mapping to global ones. The pause after each
    // move gives the application time to handle it before the next.
    auto moveTo = [&](QWidget* widget, QPoint offset) {
        const QPoint p = widget->mapToGlobal(widget->rect().center() + offset);
        gesture << QStringLiteral("mousemove") << QString::number(p.x()) << QString::number(p.y())
                << QStringLiteral("sleep") << QStringLiteral("0.1");
    };
    moveTo(icon, QPoint());
    gesture << QStringLiteral("mousedown") << QStringLiteral("1") << QStringLiteral("sleep") << QStringLiteral("0.1");
    moveTo(icon, QPoint(3, 0));
    // Several moves 40 to 70 pixels below the list's centre, so that the drag is seen over the
    // list before the button is released.
    for (int step = 0; step < 4; ++step)
        moveTo(list, QPoint(0, 40 + 10 * step));
    gesture << QStringLiteral("mouseup") << QStringLiteral("1");
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), gesture);
    ASSERT_TRUE(xdotool.waitForStarted(5000));
    // The process runs beside the test while this wait keeps the event loop going. A blocking wait
    // would leave the mouse events unhandled and the drag would never happen.
    ASSERT_TRUE(QTest::qWaitFor([&] { return layout() == "Bare:-|Metal:metal|Wood:- / Old Spare Wood"; }, 3000))
        << layout().toStdString();
    // Destroying a QProcess kills a process that still runs, so the gesture is allowed to finish
    // first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return xdotool.state() == QProcess::NotRunning; }, 5000));
    // The entry must not keep its dragged state after the drop.
    EXPECT_FALSE(wood->property("drag").toBool());
    EXPECT_TRUE(undo()->isEnabled());
}

} // namespace
} // namespace Qvx::test
