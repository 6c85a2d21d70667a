/*
 * Gives a shortcut binding its row in the page, the in-place capture of a new value and its links
 * to conflicting bindings. A click on the edit button makes this binding the edited one and
 * installs it as event filter on the row's line edit; key and mouse events then go to captureKey
 * and captureMouse of the derived class until one reports completion or the user ends the edit.
 * Derived classes call refreshRow after a change, which updates the row and emits bindingChanged.
 * Conflicts are kept symmetrically: each side holds the other in its set.
 */
#include "k7settings/src/ShortcutBinding.h"

#include "k7settings/src/ShortcutKeys.h"

#include <QAction>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolButton>

namespace Qvx {

namespace {
// Shared by the bindings so that at most one is edited at a time; null when none is.
ShortcutBinding* g_edited = nullptr;
const QString kEditIcon = QStringLiteral("style:k7settings/icons/edit.svg");
const QString kCloseIcon = QStringLiteral("style:k7settings/icons/close.svg");
const QString kWarningIcon = QStringLiteral("style:k7settings/icons/shortcuts_warning.svg");

// The modifiers held after `event`: X11 reports the state before the key, so a press of Ctrl alone would not
// show as held yet.
Qt::KeyboardModifiers heldModifiers(const QKeyEvent* event)
{
    Qt::KeyboardModifiers modifiers = event->modifiers();
    Qt::KeyboardModifier own = Qt::NoModifier;
    switch (event->key()) {
    case Qt::Key_Shift:
        own = Qt::ShiftModifier;
        break;
    case Qt::Key_Control:
        own = Qt::ControlModifier;
        break;
    case Qt::Key_Alt:
        own = Qt::AltModifier;
        break;
    case Qt::Key_Meta:
        own = Qt::MetaModifier;
        break;
    default:
        return modifiers;
    }
    // Pressing Ctrl alone gives Ctrl even if the event reports no modifier; releasing Ctrl while
    // Shift is held leaves Shift.
    return event->type() == QEvent::KeyRelease ? modifiers & ~own : modifiers | own;
}
} // namespace

ShortcutBinding::ShortcutBinding() = default;

ShortcutBinding::~ShortcutBinding()
{
    if (g_edited == this)
        g_edited = nullptr;
    // The links are mutual, so removing this binding from its peers leaves no dangling pointer in
    // their sets.
    for (ShortcutBinding* other : qAsConst(conflicts_))
        other->conflicts_.remove(this);
}

ShortcutBinding* ShortcutBinding::editedBinding()
{
    return g_edited;
}

QWidget* ShortcutBinding::createRowWidget(const QString& label)
{
    // Editing must end while the old row still exists, since endEditing works on its widgets.
    if (g_edited == this)
        endEditing();
    // The page may have deleted the row already; the QPointer is then null and the delete does
    // nothing.
    if (form_)
        delete form_->widget.data();
    // The actions are children of the binding, not of the row, so deleting the row does not remove
    // them.
    delete clearAction_;
    delete resetAction_;
    form_ = std::make_unique<ShortcutBindingForm>();
    ShortcutBindingForm& form = *form_;

    auto* widget = new QWidget();
    widget->setObjectName(QStringLiteral("ShortcutBinding"));
    widget->setWindowTitle(QCoreApplication::translate("ShortcutBinding", "Shortcut binding"));
    widget->setProperty("title", QCoreApplication::translate("ShortcutBinding", "Shortcut binding"));
    widget->resize(663, 26);
    form.widget = widget;
    form.horizontalLayout = new QHBoxLayout(widget);
    form.horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    const QMargins margins = form.horizontalLayout->contentsMargins();
    form.horizontalLayout->setContentsMargins(margins.left(), 0, margins.right(), 0);
    form.description = new QLabel(widget);
    form.description->setObjectName(QStringLiteral("description"));
    form.description->setMinimumWidth(250);
    form.binding = new QLabel(widget);
    form.binding->setObjectName(QStringLiteral("binding"));
    form.binding->setMinimumWidth(100);
    form.lineEdit = new QLineEdit(widget);
    form.lineEdit->setObjectName(QStringLiteral("lineEdit"));
    form.lineEdit->setMaximumWidth(100);
    form.edit = new QToolButton(widget);
    form.edit->setObjectName(QStringLiteral("edit"));
    form.warning = new QLabel(widget);
    form.warning->setObjectName(QStringLiteral("warning"));
    form.warning->setScaledContents(true);
    form.warning->setPixmap(QIcon(kWarningIcon).pixmap(16, 16));
    form.warning->setFixedSize(16, 16);
    form.horizontalLayout->addWidget(form.description);
    form.horizontalLayout->addWidget(form.binding);
    form.horizontalLayout->addWidget(form.lineEdit);
    form.horizontalLayout->addWidget(form.edit);
    form.horizontalLayout->addWidget(form.warning);
    // Takes up the spare width, which keeps the widgets together at the left.
    form.horizontalLayout->addSpacerItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));

    form.edit->setIcon(QIcon(kEditIcon));
    form.description->setText(label);
    clearAction_ = new QAction(tr("Clear"), this);
    resetAction_ = new QAction(tr("Reset to default"), this);
    connect(clearAction_, &QAction::triggered, this, &ShortcutBinding::clearShortcut);
    connect(resetAction_, &QAction::triggered, this, &ShortcutBinding::resetShortcutToDefault);
    form.binding->addAction(clearAction_);
    form.binding->addAction(resetAction_);
    form.binding->setContextMenuPolicy(Qt::ActionsContextMenu);
    form.lineEdit->hide();
    // Keeps a right click during capture from opening the line edit's own menu.
    form.lineEdit->setContextMenuPolicy(Qt::NoContextMenu);
    form.warning->hide();
    connect(form.edit, &QToolButton::clicked, this, &ShortcutBinding::onEditClicked);
    // Has to follow the creation of the actions, because refreshRow uses resetAction_ whenever a
    // row exists.
    refreshRow();
    return widget;
}

bool ShortcutBinding::hasRow() const
{
    // The form outlives its widget if the page deletes the row, so both are checked. The form's
    // other pointers are valid only while this holds.
    return form_ && form_->widget;
}

QString ShortcutBinding::description() const
{
    return hasRow() ? form_->description->text() : QString();
}

void ShortcutBinding::refreshRow()
{
    if (!hasRow())
        return;
    form_->binding->setText(shortcutText());
    resetAction_->setEnabled(isModified());
    emit bindingChanged(this);
}

void ShortcutBinding::setConflict(ShortcutBinding* other, bool conflict)
{
    // addConflict and removeConflict use the warning label of both rows without checking, so both
    // rows must exist.
    if (!other || other == this || !hasRow() || !other->hasRow())
        return;
    // An unchanged verdict stops here, so repeated checks neither touch the rows nor emit the
    // signal again.
    if (conflict == conflicts_.contains(other))
        return;
    if (conflict) {
        addConflict(other);
        other->addConflict(this);
    } else {
        removeConflict(other);
        other->removeConflict(this);
    }
    emit conflictStateChanged();
}

void ShortcutBinding::addConflict(ShortcutBinding* other)
{
    conflicts_.insert(other);
    form_->warning->show();
    form_->warning->setToolTip(other->description());
}

void ShortcutBinding::removeConflict(ShortcutBinding* other)
{
    conflicts_.remove(other);
    // The warning stays as long as another conflict remains.
    if (conflicts_.isEmpty())
        form_->warning->hide();
}

void ShortcutBinding::onEditClicked()
{
    if (!hasRow())
        return;
    // A second click on the button, which now shows the close icon, ends the edit and leaves the
    // value as it was.
    if (g_edited == this) {
        endEditing();
        return;
    }
    // The other binding restores its own row and removes its filter before this one takes over.
    if (g_edited)
        g_edited->endEditing();
    form_->edit->setIcon(QIcon(kCloseIcon));
    form_->binding->hide();
    form_->lineEdit->show();
    form_->lineEdit->clear();
    form_->lineEdit->setFocus(Qt::OtherFocusReason);
    form_->lineEdit->installEventFilter(this);
    // Forgets a key left from an earlier capture, which would otherwise become part of this one.
    lastKey_ = 0;
    g_edited = this;
}

void ShortcutBinding::endEditing()
{
    // Cleared before the row check, so that a binding whose row has gone does not stay marked as
    // edited.
    if (g_edited == this)
        g_edited = nullptr;
    if (!hasRow())
        return;
    form_->edit->setIcon(QIcon(kEditIcon));
    form_->binding->show();
    form_->lineEdit->hide();
    form_->lineEdit->removeEventFilter(this);
}

bool ShortcutBinding::eventFilter(QObject* watched, QEvent* event)
{
    if (!hasRow() || watched != form_->lineEdit)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // False from the capture keeps the edit open; the press is consumed either way and does
        // not move the text cursor.
        if (captureMouse(static_cast<QMouseEvent*>(event)))
            endEditing();
        return true;
    case QEvent::ShortcutOverride:
        // Claimed, so that a key bound elsewhere reaches the editor rather than its shortcut; the capture waits
        // for the press itself. Ended at the override, the editing would let the press go on to the dialog:
        // Escape would close it and Return accept it.
        event->accept();
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        const int key = keyEvent->key();
        // The line edit is read before a capture that ends the editing hides it.
        QLineEdit* lineEdit = form_->lineEdit;
        // These two keys clear the binding, so they cannot be captured as shortcuts here. Escape
        // and Return below end the edit without changing the value.
        if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
            clearShortcut();
            endEditing();
        } else if (key == Qt::Key_Escape || key == Qt::Key_Return) {
            endEditing();
        } else if (isBindableKey(key)) {
            // captureKey runs before lastKey_ is updated and so still sees the previous key there.
            if (captureKey(keyEvent))
                endEditing();
            // Holds the key until its release, so that a mouse click in between can include it:
            // press K, click, and the click is captured with K.
            lastKey_ = event->type() == QEvent::KeyRelease ? 0 : key;
        }
        // Auto-repeat can send releases as well as presses; skipping them keeps the text from
        // flickering while a key is held. Pressing K with Ctrl down combines the Ctrl modifier
        // with K into one key sequence.
        if (!keyEvent->isAutoRepeat())
            lineEdit->setText(QKeySequence(int(heldModifiers(keyEvent)) | lastKey_).toString(QKeySequence::NativeText));
        // The event stops here, so the line edit does not type the character itself.
        event->accept();
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}

} // namespace Qvx
