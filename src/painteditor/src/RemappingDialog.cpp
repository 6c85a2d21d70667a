/*
 * Lets the user match a project's texture sets to the materials of a mesh by dragging entries
 * between row slots and a disabled list. Every move or removal mark is a command on one undo
 * stack, and the entries' signals refresh the help text and the Apply button. Until Apply only
 * widgets change. Apply compares the final layout with the stored material ids, closes the
 * edition, writes the differences as one data macro and opens the edition again.
 */
#include "painteditor/src/RemappingDialog.h"

#include "data/src/DataException.h"
#include "data/src/Primitive.h"
#include "datautils/src/DataModifier.h"
#include "datautils/src/MaterialPresenter.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7applicationstate/src/K7CoreApplication.h"
#include "k7applicationstate/src/K7Event.h"
#include "k7applicationstate/src/K7GuiApplication.h"
#include "k7applicationstate/src/K7PaintProject.h"
#include "k7widgets/src/ElidedLabel.h"
#include "k7widgets/src/StylableWidget.h"
#include "k7widgets/src/Style.h"
#include "k7widgets/src/StyleProperties.h"
#include "log/src/LogManager.h"
#include "painteditor/src/PaintEditorConstants.h"
#include "painteditor/src/PaintViewerCore.h"
#include "painteditor/src/TextureSetsView.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceScene.h"
#include "utils/src/SignalsBlocker.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QDrag>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QToolButton>
#include <QUndoCommand>
#include <QUndoStack>
#include <algorithm>
#include <variant>

namespace Qvx {

namespace {

// Kept in a QPointer, so an entry destroyed after being registered reads as null and not as a
// dangling pointer.
QPointer<QObject>& sourcelessDragSource()
{
    static QPointer<QObject> source;
    return source;
}

// Qt reports no source for a drag that did not start in this application; the registered object
// then stands in. Callers still cast the result, since it may be null or some other kind of
// object.
QObject* dragSource(QDropEvent* event)
{
    if (QObject* source = event->source())
        return source;
    return sourcelessDragSource().data();
}

// Runs the dialog against the real viewer core. When the object passed is not a PaintViewerCore,
// or the core has since been destroyed, the pointer is null: the scene reads as null and closing
// and opening do nothing.
class PaintViewerCoreEdition : public RemappingEdition
{
public:
    explicit PaintViewerCoreEdition(QObject* viewerCore)
        : core_(qobject_cast<PaintViewerCore*>(viewerCore))
    {
    }
    ResourceScene* sceneResource() const override { return core_ ? core_->meshScene() : nullptr; }
    void closeEdition() override
    {
        if (core_)
            core_->onProjectAboutToClose();
    }
    void openEdition(AbstractArchive* archive, ResourceScene* scene, const Object& document) override
    {
        if (core_)
            core_->onProjectOpened(archive, scene, document);
    }

private:
    QPointer<PaintViewerCore> core_;
};

// Selects the help text shown by updateStatus; the two hover states last as long as an accepted
// drag is over the matching target.
enum RemappingState
{
    Idle = 0,
    HoverSlot = 1,
    HoverDisabledList = 2,
};

// The entry standing for one texture set; dragged between the slots and the disabled list.
class DraggableTextureSet : public Style::StylableWidget
{
    Q_OBJECT

public:
    // Moves one entry to another container. The origin is recorded at construction, so the command
    // has to be created before the entry moves. The pointers are guarded because the stack may
    // outlive a widget.
    class MoveCommand : public QUndoCommand
    {
    public:
        MoveCommand(DraggableTextureSet* textureSet, QWidget* destination)
            : textureSet_(textureSet)
            , destination_(destination)
            , origin_(textureSet->parentWidget())
            , originIndex_(origin_ && origin_->layout() ? origin_->layout()->indexOf(textureSet) : -1)
        {
        }
        // Back at its former place, so that undoing a move out of the disabled list keeps the list's order.
        void undo() override
        {
            if (textureSet_)
                textureSet_->placeIn(origin_, originIndex_);
        }
        void redo() override
        {
            if (textureSet_)
                textureSet_->placeIn(destination_);
        }

    private:
        QPointer<DraggableTextureSet> textureSet_;
        QPointer<QWidget> destination_;
        QPointer<QWidget> origin_;
        int originIndex_;
    };

    // Sets or clears the removal mark and restores the former one on undo. The mark changes only
    // the entry's look here; the texture set itself is deleted when the dialog applies its
    // changes.
    class RemoveCommand : public QUndoCommand
    {
    public:
        RemoveCommand(DraggableTextureSet* textureSet, bool removed)
            : textureSet_(textureSet)
            , removed_(removed)
            , wasRemoved_(textureSet->isRemoved())
        {
        }
        void undo() override
        {
            if (textureSet_)
                textureSet_->setRemoved(wasRemoved_);
        }
        void redo() override
        {
            if (textureSet_)
                textureSet_->setRemoved(removed_);
        }

    private:
        QPointer<DraggableTextureSet> textureSet_;
        bool removed_;
        bool wasRemoved_;
    };

    DraggableTextureSet(const Object& material, QUndoStack* undoStack)
        : undoStack_(undoStack)
        , material_(material)
    {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
        setCursor(Qt::SizeAllCursor);
        // The entry filters its own events and those of its labels, so a drag can start anywhere
        // on it. The remove button is left out and keeps its normal clicks.
        installEventFilter(this);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 6, 0);
        layout->setSpacing(4);

        auto* icon = new QLabel(QStringLiteral("<big>%1</big>").arg(QChar(0x2261)), this);
        icon->setObjectName(QStringLiteral("icon"));
        icon->setTextFormat(Qt::RichText);
        icon->installEventFilter(this);
        layout->addWidget(icon, 0, Qt::AlignVCenter);

        const MaterialPresenter presenter(material);
        auto* label = new ElidedLabel(this);
        label->setObjectName(QStringLiteral("label"));
        label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        label->setText(presenter.sceneMaterialName());
        label->installEventFilter(this);
        layout->addWidget(label, 1, Qt::AlignVCenter);

        deleteFlag_ = new QLabel(tr("Delete"), this);
        deleteFlag_->setObjectName(QStringLiteral("deleteFlag"));
        deleteFlag_->installEventFilter(this);
        layout->addWidget(deleteFlag_, 0, Qt::AlignVCenter);

        removeButton_ = new QToolButton(this);
        removeButton_->setObjectName(QStringLiteral("removeButton"));
        removeButton_->setCheckable(true);
        removeButton_->setCursor(Qt::PointingHandCursor);
        layout->addWidget(removeButton_, 0, Qt::AlignVCenter);
        // A click does not change the mark directly; it pushes a command whose first redo does,
        // which makes the click undoable.
        connect(removeButton_, &QToolButton::toggled, this, &DraggableTextureSet::requestRemoved);

        const QString description = presenter.description();
        setToolTip(description.isEmpty() ? tr("No description") : description);
        // Sets the starting look without a command and without emitting removedChanged.
        applyRemoved(false);
    }

    const Object& material() const { return material_; }
    bool isRemoved() const { return property("removed").toBool(); }

    // One undo step that places the entry in `container` and clears its removal mark.
    void moveTo(QWidget* container)
    {
        // Dropping an entry where it already is must not leave an empty step on the undo stack.
        if (!undoStack_ || container == parentWidget())
            return;
        // The macro joins the move and the cleared mark, so one Undo brings back both the old
        // place and the old mark. Called from a drop, it nests inside that drop's macro.
        undoStack_->beginMacro(tr("Move texture set"));
        undoStack_->push(new MoveCommand(this, container));
        requestRemoved(false);
        undoStack_->endMacro();
    }

    // Before the container's last item (the list's closing spacer, a slot's placeholder), or at `index`.
    void placeIn(QWidget* container, int index = -1)
    {
        // Remembered before the parent changes, because the slot that is left must also refresh
        // its placeholder.
        QWidget* oldParent = parentWidget();
        // Reparenting takes the entry out of its old layout, so the count below no longer includes
        // it if it returns to the same container.
        setParent(container);
        if (container) {
            if (auto* layout = qobject_cast<QBoxLayout*>(container->layout())) {
                // The last item is the spacer or the placeholder and must stay last. Undoing a
                // move from position 1 of a three-entry list finds two entries and the spacer:
                // count is 3, last is 2, and 1 < 2 puts the entry back at 1. Position 2 is not
                // below 2, so it falls back to last, which is again 2.
                const int last = std::max(0, layout->count() - 1);
                layout->insertWidget(index >= 0 && index < last ? index : last, this);
            }
            // Qt hides a widget when its parent changes, so it has to be shown again.
            show();
        }
        updateHostOf(oldParent);
        updateHostOf(container);
        // A set in a slot cannot be marked for removal; it has to go to the disabled list first.
        removeButton_->setVisible(!isSlot(container));
        emit moved();
    }

    void requestRemoved(bool removed)
    {
        // Pushing runs redo at once, so the mark has changed by the time this returns.
        if (undoStack_)
            undoStack_->push(new RemoveCommand(this, removed));
    }

    // Called by the undo commands only; user actions go through requestRemoved so that they stay
    // undoable.
    void setRemoved(bool removed)
    {
        applyRemoved(removed);
        emit removedChanged(removed);
    }

signals:
    void moved();
    void removedChanged(bool removed);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Starts a drag on a mouse move with the left button held, from the entry itself or one of
        // the filtered children. Everything else is passed on untouched.
        if (event->type() != QEvent::MouseMove)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (!widget || (widget != this && !isAncestorOf(widget)) || !(mouse->buttons() & Qt::LeftButton))
            return false;
        auto* drag = new QDrag(this);
        // The drag carries empty data: the receivers identify the entry by the drag's source
        // object and not by its contents.
        drag->setMimeData(new QMimeData);
        // A child reports positions in its own coordinates; they are mapped to the entry so that
        // the picture stays under the cursor where it was grabbed.
        drag->setHotSpot(widget == this ? mouse->pos() : widget->mapTo(this, mouse->pos()));
        QPixmap pixmap(size());
        pixmap.fill(QColor(0, 0, 0, 0));
        {
            QPainter painter(&pixmap);
            painter.setOpacity(0.65f);
            render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
        }
        drag->setPixmap(pixmap);
        setStyleProperty(this, "drag", true);
        // exec runs its own event loop until the drop, during which the entry may be destroyed;
        // the guard keeps the style change below off a dead object.
        const QPointer<DraggableTextureSet> self(this);
        drag->exec(Qt::MoveAction);
        if (self)
            setStyleProperty(this, "drag", false);
        event->accept();
        return true;
    }

private:
    static bool isSlot(QObject* object);
    static void updateHostOf(QWidget* container);

    // Brings the button, the delete mark and the style properties into line with the new state,
    // without recording anything.
    void applyRemoved(bool removed)
    {
        // Undo and redo come through here too. Without the block, setChecked would emit toggled
        // and push a new command while the stack is still carrying one out.
        const SignalsBlocker block(removeButton_);
        deleteFlag_->setVisible(removed);
        removeButton_->setChecked(removed);
        removeButton_->setToolTip(removed ? tr("Restore the texture set") : tr("Remove the texture set"));
        setStyleProperty(this, "removed", removed);
        setStyleProperty(removeButton_, "removed", removed);
    }

    QPointer<QUndoStack> undoStack_;
    Object material_;
    QPointer<QToolButton> removeButton_;
    QPointer<QLabel> deleteFlag_;
};

// The drop target of one row, holding at most one entry before its placeholder.
class TextureSetSlot : public Style::StylableWidget
{
    Q_OBJECT

public:
    TextureSetSlot(QUndoStack* undoStack, QWidget* parent)
        : Style::StylableWidget(parent)
        , undoStack_(undoStack)
    {
        setAcceptDrops(true);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(2, 2, 2, 2);
        placeholder_ = new QLabel(tr("Texture Set Required"), this);
        placeholder_->setObjectName(QStringLiteral("placeholder"));
        placeholder_->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        layout->addWidget(placeholder_);
        // Gives both style properties a defined value from the start, and shows the placeholder of
        // the still empty slot.
        setDragHover(false);
        updateHost();
    }

    // The layout is the only record of what the slot holds, so there is no second pointer to keep
    // in step; null means empty.
    DraggableTextureSet* textureSet() const
    {
        for (int i = 0; i < layout()->count(); ++i)
            if (auto* entry = qobject_cast<DraggableTextureSet*>(layout()->itemAt(i)->widget()))
                return entry;
        return nullptr;
    }

    // Has to run after each change of the slot's children; placeIn does this for the container
    // left and the one entered. The hidden placeholder stays in the layout, so it still counts as
    // the last item there.
    void updateHost()
    {
        const bool hosting = textureSet() != nullptr;
        setStyleProperty(this, "host", hosting);
        placeholder_->setVisible(!hosting);
    }

    void setDragHover(bool on) { setStyleProperty(this, "drag-hover", on); }

    // Refuses drags that are not entries and the entry already in this slot, so dropping a set on
    // its own slot changes nothing. Accepting here lets Qt go on sending the drag's events to the
    // slot.
    bool acceptSource(QDropEvent* event) const
    {
        auto* entry = qobject_cast<DraggableTextureSet*>(dragSource(event));
        if (!entry || entry == textureSet())
            return false;
        event->acceptProposedAction();
        return true;
    }

    // A building step: the former occupant goes where the entry comes from.
    void putTextureSet(DraggableTextureSet* entry)
    {
        if (DraggableTextureSet* occupant = textureSet())
            occupant->moveTo(entry->parentWidget());
        entry->moveTo(this);
    }

signals:
    void dragEnter();
    void dragLeave();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        if (!acceptSource(event))
            return;
        setDragHover(true);
        emit dragEnter();
    }
    void dragLeaveEvent(QDragLeaveEvent*) override
    {
        setDragHover(false);
        emit dragLeave();
    }
    void dropEvent(QDropEvent* event) override
    {
        // Once this test passes, the cast below cannot give null, as acceptSource made the same
        // cast on the same event.
        if (!acceptSource(event) || !undoStack_)
            return;
        auto* entry = qobject_cast<DraggableTextureSet*>(dragSource(event));
        undoStack_->beginMacro(QStringLiteral("Drop event"));
        // The occupant moves first, while the dropped entry's parent is still the place it came
        // from. With A in slot 1 and B in slot 2, dropping A on slot 2 sends B to slot 1 and then
        // A to slot 2. From the disabled list, the occupant goes to that list instead.
        if (DraggableTextureSet* occupant = textureSet())
            occupant->moveTo(entry->parentWidget());
        entry->moveTo(this);
        setDragHover(false);
        undoStack_->endMacro();
        // Qt sends no leave event after a drop, so the hover text is ended by hand.
        emit dragLeave();
    }

private:
    QPointer<QUndoStack> undoStack_;
    QPointer<QLabel> placeholder_;
};

// Defined after TextureSetSlot because the cast needs the complete class; a null object gives
// false.
bool DraggableTextureSet::isSlot(QObject* object)
{
    return qobject_cast<TextureSetSlot*>(object) != nullptr;
}

void DraggableTextureSet::updateHostOf(QWidget* container)
{
    // Containers other than slots, and a null one, need no refresh.
    if (auto* slot = qobject_cast<TextureSetSlot*>(container))
        slot->updateHost();
}

// One row: the slot and the name of its mesh material.
class AssociationWidget : public Style::StylableWidget
{
    Q_OBJECT

public:
    AssociationWidget(const QPair<quint64, QString>& meshMaterial, QUndoStack* undoStack, QWidget* parent)
        : Style::StylableWidget(parent)
        , uid_(meshMaterial.first)
        , name_(meshMaterial.second)
    {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        slot_ = new TextureSetSlot(undoStack, this);
        layout->addWidget(slot_, 1);
        auto* meshName = new Style::StylableWidget(this);
        meshName->setObjectName(QStringLiteral("mesh_name"));
        meshName->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
        auto* nameLayout = new QHBoxLayout(meshName);
        auto* label = new ElidedLabel(meshName);
        label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
        label->setText(name_);
        nameLayout->addWidget(label, 1, Qt::AlignVCenter);
        layout->addWidget(meshName, 1);
    }

    TextureSetSlot* slot() const { return slot_; }
    quint64 uid() const { return uid_; }
    const QString& name() const { return name_; }
    // An empty slot gives an invalid Object, which updateStatus uses to tell filled rows from
    // empty ones.
    Object material() const
    {
        DraggableTextureSet* entry = slot_ ? slot_->textureSet() : nullptr;
        return entry ? entry->material() : Object();
    }

private:
    QPointer<TextureSetSlot> slot_;
    quint64 uid_;
    QString name_;
};

// Busy indicator that cannot be dismissed.
class ModalProgressDialog : public QProgressDialog
{
public:
    using QProgressDialog::QProgressDialog;
    // Escape ends in reject, so the empty override keeps the dialog up while the changes are being
    // applied.
    void reject() override {}
};

// The mesh material a texture set is to be bound to; 0 leaves it unbound, which disables it.
struct AssignAction
{
    quint64 uid = 0;
};
// Alternative 0 is a removal.
using TextureSetChange = std::variant<std::monostate, AssignAction>;

// Key for sorting names without regard to case.
QString lowerName(const Object& material)
{
    return MaterialPresenter(material).sceneMaterialName().toLower();
}

} // namespace

class RemappingDialog::Impl_ : public QObject
{
public:
    Impl_(std::unique_ptr<RemappingEdition> edition, QDialog* dialog);
    // Runs before the dialog destroys its child widgets, so the buttons connected to the stack
    // still exist if its state changes while it is cleared. The entries' guarded pointers to the
    // stack turn null.
    ~Impl_() override { delete undoStack; }
    Impl_(const Impl_&) = delete;
    Impl_& operator=(const Impl_&) = delete;

    void setupForm();
    void buildLists(ResourceScene* scene, const QList<Object>& given);
    void updateStatus(RemappingState state);
    bool eventFilter(QObject* watched, QEvent* event) override;
    QList<Object> removedTextureSets() const;
    QMap<Object, TextureSetChange> collectChanges() const;
    void applyChanges(const QMap<Object, TextureSetChange>& changes);

    QVBoxLayout* mainLayout = nullptr;
    QScrollArea* scrollUnreferenced = nullptr;
    QWidget* unreferencedContents = nullptr;
    QVBoxLayout* unreferencedLayout = nullptr;
    QScrollArea* scrollAssociations = nullptr;
    QVBoxLayout* associationsLayout = nullptr;
    QLabel* userInfo = nullptr;
    QPushButton* undoButton = nullptr;
    QPushButton* redoButton = nullptr;
    QPushButton* remapButton = nullptr;
    QPushButton* cancelButton = nullptr;

    QDialog* dialog;
    // Ordered by material id, not as shown on screen; the code that walks it only counts and
    // collects.
    QList<AssociationWidget*> rows;
    QUndoStack* undoStack;
    std::unique_ptr<RemappingEdition> edition;
    // The sets given to the dialog, sorted by name; stays empty when the scene could not be read,
    // and then there is nothing to apply.
    QList<Object> materials;
    // One entry per item of materials, guarded because the widgets belong to their containers.
    QList<QPointer<DraggableTextureSet>> textureSets;
};

RemappingDialog::Impl_::Impl_(std::unique_ptr<RemappingEdition> edition_, QDialog* dialog_)
    : dialog(dialog_)
    , undoStack(new QUndoStack)
    , edition(std::move(edition_))
{
    setupForm();
    scrollUnreferenced->setAcceptDrops(true);
    // The scroll area does not handle these drops itself, so this object's eventFilter makes it
    // the drop target for disabling a set.
    scrollUnreferenced->installEventFilter(this);
    connect(undoButton, &QPushButton::clicked, undoStack, &QUndoStack::undo);
    connect(redoButton, &QPushButton::clicked, undoStack, &QUndoStack::redo);
    connect(undoStack, &QUndoStack::canUndoChanged, undoButton, &QPushButton::setEnabled);
    connect(undoStack, &QUndoStack::canRedoChanged, redoButton, &QPushButton::setEnabled);
}

void RemappingDialog::Impl_::setupForm()
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("RemappingDialog"));
    dialog->resize(600, 400);
    dialog->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    dialog->setWindowTitle(tr("Texture Sets Reassignment"));
    // Looks the form's texts up under the dialog's class name as translation context.
    auto translate = [](const char* text) { return QCoreApplication::translate("RemappingDialog", text); };

    mainLayout = new QVBoxLayout(dialog);
    mainLayout->setObjectName(QStringLiteral("main_layout"));

    auto* titles = new QHBoxLayout;
    titles->setObjectName(QStringLiteral("titles_layout"));
    const std::pair<const char*, const char*> titleTexts[] = { { "label_unreferenced", "Disabled Texture Sets" },
        { "label_associated", "Project Texture Sets" }, { "label_new", "Mesh Materials" } };
    for (const auto& [name, text] : titleTexts) {
        auto* label = new QLabel(translate(text), dialog);
        label->setObjectName(QLatin1String(name));
        titles->addWidget(label);
    }
    mainLayout->addLayout(titles);

    auto* blocks = new QHBoxLayout;
    blocks->setObjectName(QStringLiteral("blocks_layout"));
    blocks->setSpacing(0);
    // Builds one scrolling column and hands its layout back through the reference, which fills the
    // matching member.
    auto makeArea = [this](const char* name, const char* contentsName, const char* layoutName, int spacing,
                        QVBoxLayout*& layout) {
        auto* area = new QScrollArea(dialog);
        area->setObjectName(QLatin1String(name));
        area->setFocusPolicy(Qt::NoFocus);
        area->setWidgetResizable(true);
        auto* contents = new QWidget;
        contents->setObjectName(QLatin1String(contentsName));
        layout = new QVBoxLayout(contents);
        layout->setObjectName(QLatin1String(layoutName));
        layout->setSpacing(spacing);
        layout->setContentsMargins(0, 0, 0, 0);
        // This spacer is always the last item and pushes the rows to the top; rows and entries are
        // inserted just before it.
        layout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
        area->setWidget(contents);
        return area;
    };
    scrollUnreferenced = makeArea(
        "scroll_unreferenced", "scroll_unreferenced_contents", "unreferenced_layout", 0, unreferencedLayout);
    unreferencedContents = scrollUnreferenced->widget();
    scrollAssociations = makeArea(
        "scroll_associations", "scroll_associations_contents", "associations_layout", 3, associationsLayout);
    blocks->addWidget(scrollUnreferenced, 1);
    blocks->addWidget(scrollAssociations, 2);
    mainLayout->addLayout(blocks, 1);

    userInfo = new QLabel(dialog);
    userInfo->setObjectName(QStringLiteral("userInfo"));
    userInfo->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    userInfo->setMinimumSize(0, 60);
    userInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    userInfo->setWordWrap(true);
    mainLayout->addWidget(userInfo);

    auto* buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("buttons_layout"));
    auto makeButton = [this, &translate](const char* name, const char* text) {
        // The object names matter: connectSlotsByName finds btn_remap and btn_cancel by them to
        // connect the on_..._clicked slots.
        auto* button = new QPushButton(translate(text), dialog);
        button->setObjectName(QLatin1String(name));
        return button;
    };
    undoButton = makeButton("btn_undo", "Undo");
    redoButton = makeButton("btn_redo", "Redo");
    remapButton = makeButton("btn_remap", "Apply");
    cancelButton = makeButton("btn_cancel", "Cancel");
    buttons->addWidget(undoButton);
    buttons->addWidget(redoButton);
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    buttons->addWidget(remapButton);
    buttons->addWidget(cancelButton);
    mainLayout->addLayout(buttons);
    // The stack signals changes only, and a new one has nothing to undo or redo, so the starting
    // state is set here.
    undoButton->setEnabled(false);
    redoButton->setEnabled(false);

    QWidget::setTabOrder(cancelButton, undoButton);
    QWidget::setTabOrder(undoButton, redoButton);
    QWidget::setTabOrder(redoButton, remapButton);
}

void RemappingDialog::Impl_::buildLists(ResourceScene* scene, const QList<Object>& given)
{
    if (!scene)
        return;
    QMap<uint64_t, QString> names;
    {
        // The scene is locked just long enough to copy the names; the widgets are built after it
        // is released. Without the lock the lists stay empty.
        ResourceLockGuard lock(ResourceLockGuard::Read, scene);
        if (!lock.isLocked())
            return;
        names = scene->materialNames();
    }
    QList<QPair<quint64, QString>> pairs;
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        pairs.append({ it.key(), it.value() });
    // Names that differ only in case keep the order of their ids, as the map was walked in key
    // order and the sort is stable.
    std::stable_sort(pairs.begin(), pairs.end(),
        [](const auto& a, const auto& b) { return a.second.toLower() < b.second.toLower(); });
    QMap<quint64, AssociationWidget*> byUid;
    for (const auto& pair : pairs) {
        auto* row = new AssociationWidget(pair, undoStack, dialog);
        // Inserting before the spacer each time keeps the rows in sorted order: the first goes to
        // 0, the second to 1.
        associationsLayout->insertWidget(associationsLayout->count() - 1, row);
        byUid.insert(pair.first, row);
        connect(row->slot(), &TextureSetSlot::dragEnter, this, [this] { updateStatus(HoverSlot); });
        connect(row->slot(), &TextureSetSlot::dragLeave, this, [this] { updateStatus(Idle); });
    }
    // Must be filled before updateStatus, which compares the filled rows with this list's size.
    rows = byUid.values();

    materials = given;
    std::stable_sort(materials.begin(), materials.end(),
        [](const Object& a, const Object& b) { return lowerName(a) < lowerName(b); });
    for (const Object& material : materials) {
        auto* entry = new DraggableTextureSet(material, undoStack);
        // A set whose stored id matches no material of this mesh gets a null row and ends in the
        // disabled list.
        AssociationWidget* row = byUid.value(MaterialPresenter(material).sceneMaterialUid());
        // Two sets naming one mesh material: the first in name order keeps the slot.
        if (row && !row->slot()->textureSet())
            row->slot()->putTextureSet(entry);
        else
            entry->moveTo(unreferencedContents);
        // Connected after the entry has been placed, so filling the lists does not refresh the
        // status for each entry; one call at the end does it.
        connect(entry, &DraggableTextureSet::moved, this, [this] { updateStatus(Idle); });
        connect(entry, &DraggableTextureSet::removedChanged, this, [this] { updateStatus(Idle); });
        textureSets.append(entry);
    }
    updateStatus(Idle);
}

// Recounts the filled rows on each call, so callers only say what the user is doing and need not
// track what changed.
void RemappingDialog::Impl_::updateStatus(RemappingState state)
{
    int count = 0;
    for (AssociationWidget* row : rows)
        if (row->material().isValid())
            ++count;
    QString text;
    switch (state) {
    case HoverSlot:
        text = tr("Drag and Drop a texture set in the \"project\" list to assign it to a mesh material.");
        break;
    case HoverDisabledList:
        text = tr("Drag and Drop a texture set in the \"disabled\" list to make it non-editable.");
        break;
    case Idle:
        // With three mesh materials and two filled slots, count is 2 and the text asks for an
        // assignment; with all three filled it speaks of reassigning.
        text = count < rows.size() ? tr("Disabled texture sets can't be edited.<br>To be able to edit one of them, "
                                        "assign it to one of the mesh materials by drag and dropping it.")
                                   : tr("Drag and Drop Texture Sets to reassign them to the Mesh materials.");
        // The warning is added while at least one entry carries the removal mark, and goes when
        // the mark is cleared or undone.
        if (!removedTextureSets().isEmpty())
            text += QStringLiteral("<br><font color=\"%1\">%2</font>")
                        .arg(Style::roleColor(4).name(),
                            tr("Removing a texture set is not cancelable, you will lost your data."));
        break;
    }
    userInfo->setText(text);
    // Apply needs a texture set in every row, whatever the hover state; sets left in the disabled
    // list do not hold it back.
    remapButton->setEnabled(count == rows.size());
}

// Handles drags over the disabled list; a true result means the event is consumed here and does
// not reach the scroll area.
bool RemappingDialog::Impl_::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched != scrollUnreferenced
        || (type != QEvent::DragEnter && type != QEvent::DragLeave && type != QEvent::Drop))
        return false;
    // Valid for enter and drop events only. A leave event is not a QDropEvent, so the pointer must
    // not be used in that branch.
    auto* drop = static_cast<QDropEvent*>(event);
    DraggableTextureSet* entry = nullptr;
    if (type == QEvent::DragLeave) {
        // A leave carries no source; it only ends a hover this filter started.
        if (!scrollUnreferenced->property("drag-hover").toBool())
            return false;
    } else {
        entry = qobject_cast<DraggableTextureSet*>(dragSource(drop));
        // An entry already in the disabled list is refused, so no hover starts and a drop there
        // does nothing.
        if (!entry || entry->parentWidget() == unreferencedContents)
            return false;
        drop->acceptProposedAction();
    }
    if (type == QEvent::Drop)
        entry->moveTo(unreferencedContents);
    updateStatus(type == QEvent::DragEnter ? HoverDisabledList : Idle);
    // Set on enter and cleared on leave or drop; the leave branch above reads this property back
    // to know whether a hover was accepted.
    setStyleProperty(scrollUnreferenced, "drag-hover", type == QEvent::DragEnter);
    return true;
}

QList<Object> RemappingDialog::Impl_::removedTextureSets() const
{
    QList<Object> removed;
    for (const QPointer<DraggableTextureSet>& entry : textureSets)
        if (entry && entry->isRemoved())
            removed.append(entry->material());
    return removed;
}

// Compares the layout on screen with the ids stored in the materials and returns only the
// differences. An empty map means there is nothing to write.
QMap<Object, TextureSetChange> RemappingDialog::Impl_::collectChanges() const
{
    QMap<Object, TextureSetChange> changes;
    // A default-constructed change holds the first alternative, which is the removal.
    for (const Object& material : removedTextureSets())
        changes[material] = TextureSetChange();
    QMap<Object, quint64> assigned;
    // An empty row would be stored under the invalid Object; the validity test below keeps that
    // key from being looked up.
    for (AssociationWidget* row : rows)
        assigned[row->material()] = row->uid();
    for (const Object& material : materials) {
        // Removal wins: a set marked for deletion gets no assignment as well.
        if (changes.contains(material))
            continue;
        // A set in no slot gets 0. If A is stored with 7 and now sits in the row of 9, it is
        // assigned 9; if it was dragged to the disabled list it is assigned 0; if it still sits in
        // row 7 nothing is recorded. A second set naming material 7 starts in the disabled list,
        // so it is recorded with 0 even when the user moves nothing.
        const quint64 newUid = material.isValid() ? assigned.value(material, 0) : 0;
        if (newUid != MaterialPresenter(material).sceneMaterialUid())
            changes[material] = AssignAction { newUid };
    }
    return changes;
}

// The order matters: take the scene and document, close the edition, change the data, reopen the
// edition, then announce the stacks whose render cache is out of date.
void RemappingDialog::Impl_::applyChanges(const QMap<Object, TextureSetChange>& changes)
{
    // Taken before the edition is closed, so that the same scene can be given back when it is
    // reopened.
    ResourceScene* scene = edition ? edition->sceneResource() : nullptr;
    K7AppState* state = K7AppState::instance();
    const Object document = state->document();
    if (edition)
        edition->closeEdition();

    // A local copy of the document's material list, used to find the index each removal needs. If
    // reading fails, it holds what was read so far; removals not found in it are skipped, while
    // assignments still go ahead.
    QList<Object> list;
    try {
        if (document.isValid()) {
            const auto range = document.objects("materials");
            for (auto it = range.first; it != range.second; ++it)
                list.append(*it);
        }
    } catch (const DataException& error) {
        logDebugError(PaintEditorChannel::RemappingDialog) << __FILE__ << __LINE__ << error.what();
    }

    QList<Object> assignedSets;
    DataModifier modifier;
    // Groups all edits under one name, so they form a single change of the document.
    modifier.startMacro(tr("Texture sets remapping"));
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        const Object& material = it.key();
        if (std::holds_alternative<std::monostate>(it.value())) {
            const int index = list.indexOf(material);
            if (index < 0)
                continue;
            modifier.removeObject(document, QStringLiteral("materials"), index);
            // Keeps the copy in step with the document. With [A, B, C], removing A uses index 0
            // and leaves [B, C], so a later removal of C uses 1, its place after the first
            // removal.
            list.removeAt(index);
            continue;
        }
        const quint64 uid = std::get<AssignAction>(it.value()).uid;
        // The flag and the id are written together: a nonzero id marks the set as used, 0 marks it
        // unused.
        modifier.setAdditionalData(material, QStringLiteral("used"), QVariant(uid != 0));
        modifier.setPrimitive(material, QStringLiteral("sceneMaterialUID"), Primitive(uint64_t(uid)));
        if (uid != 0)
            assignedSets.append(material);
    }
    modifier.endMacro();

    // A set that was disabled lists its stacks only once the macro has marked it used.
    InvalidateStacksRenderCache event;
    for (const Object& material : assignedSets)
        event.stacks.append(MaterialPresenter(material).stacks());

    K7CoreApplication_* core = K7CoreApplication_::existingInstance();
    // Without an application or an open project, the edition is reopened with a null archive.
    K7PaintProject* project = core ? core->project() : nullptr;
    if (edition)
        edition->openEdition(project ? project->archive() : nullptr, scene, document);
    // Sent after the edition is open again. It lists the stacks of newly bound sets only; disabled
    // and removed ones add nothing.
    state->postEvent(&event);
}

std::unique_ptr<RemappingEdition> viewerCoreEdition(QObject* viewerCore)
{
    return std::make_unique<PaintViewerCoreEdition>(viewerCore);
}

// Wraps the viewer core in an edition and leaves the rest to the other constructor, which accepts
// any edition.
RemappingDialog::RemappingDialog(ResourceScene* scene, QList<Object> materials, QObject* viewerCore, QWidget* parent)
    : RemappingDialog(scene, std::move(materials), viewerCoreEdition(viewerCore), parent)
{
}

RemappingDialog::RemappingDialog(
    ResourceScene* scene, QList<Object> materials, std::unique_ptr<RemappingEdition> edition, QWidget* parent)
    : QDialog(parent)
    , impl_(new Impl_(std::move(edition), this))
{
    // Needs the named buttons, which exist by now because Impl_ built the form in the initialiser
    // list.
    QMetaObject::connectSlotsByName(this);
    impl_->buildLists(scene, materials);
    // The first placements went through the same undoable moves. Clearing forgets them without
    // moving anything, so Undo cannot pull the entries out of their starting places, and the Undo
    // button is disabled again.
    impl_->undoStack->clear();
}

RemappingDialog::~RemappingDialog()
{
    // Deleted by hand because Impl_ has no QObject parent; this also cuts its connections to the
    // widgets before they are destroyed.
    delete impl_;
}

void RemappingDialog::setSourceOfSourcelessDrags(QObject* entry)
{
    sourcelessDragSource() = entry;
}

void RemappingDialog::on_btn_remap_clicked()
{
    // Collected before the progress dialog is made, so that applying an unchanged layout neither
    // closes the edition nor writes to the document.
    const QMap<Object, TextureSetChange> changes = impl_->collectChanges();
    if (!changes.isEmpty()) {
        K7GuiApplication_* gui = K7GuiApplication_::instance();
        // The equal bounds 0 and 0 make it a busy indicator without a percentage, and the null
        // text leaves out the cancel button.
        auto* progress = new ModalProgressDialog(
            tr("Remapping texture sets..."), QString(), 0, 0, gui ? gui->mainWidget() : nullptr);
        progress->setWindowFlags(progress->windowFlags() & ~Qt::WindowCloseButtonHint);
        progress->setWindowModality(Qt::ApplicationModal);
        // The dialog is meant to appear only when the work takes longer than a second, so short
        // changes do not flash a window.
        progress->setMinimumDuration(1000);
        progress->setValue(0);
        impl_->applyChanges(changes);
        progress->close();
        delete progress;
    }
    accept();
}

void RemappingDialog::on_btn_cancel_clicked()
{
    // Nothing has to be rolled back: up to Apply, the edits exist only in the widgets and the undo
    // stack.
    reject();
}

void installRemappingDialog()
{
    // Registers a function that the texture sets view can call to open the dialog, so the view
    // need not know this class. The call blocks until the user closes the dialog, which is then
    // deleted.
    TextureSetsView::setReassignDialog(
        [](ResourceScene* scene, const QList<Object>& materials, PaintViewerCore* core, QWidget* parent) {
            auto* dialog = new RemappingDialog(scene, materials, core, parent);
            dialog->exec();
            delete dialog;
        });
}

} // namespace Qvx

#include "RemappingDialog.moc"
