/*
 * Shows one location as a row and keeps two independent states: whether it is the default, held by
 * the radio button itself, and whether it is switched off, held as a flag. A click on the radio
 * button and a call from the owner both go through setWritableState(), which sets the button
 * quietly, locks or frees the remove button and then tells listeners. The remove button switches
 * the row off first and then asks for its removal; when nobody answers, the row stays in place,
 * off, and its add button switches it on again.
 */
#include "shelf/src/ShelfPathWidget.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QToolButton>

namespace Qvx {

namespace {
QString translated(const char* text)
{
    return QCoreApplication::translate("ShelfPathWidget", text);
}
} // namespace

struct ShelfPathWidget::Impl_
{
    QString name;
    QString path;
    bool readOnly = false;
    bool disabled = false;
    QLabel* nameLabel = nullptr;
    QLabel* pathLabel = nullptr;
    QRadioButton* writable = nullptr;
    QToolButton* add = nullptr;
    QToolButton* remove = nullptr;

    // Starts from the full path, not from the text shown, so a row that grows again gets back what
    // was cut. ElideLeft keeps the end of the path, its last folders, in view.
    void elidePath()
    {
        pathLabel->setText(pathLabel->fontMetrics().elidedText(path, Qt::ElideLeft, pathLabel->width() - 2));
    }
};

ShelfPathWidget::ShelfPathWidget(QButtonGroup* group, const QString& name, const QString& path, bool readOnly)
    : impl_(std::make_unique<Impl_>())
{
    impl_->name = name;
    impl_->path = path;
    impl_->readOnly = readOnly;
    resize(659, 32);

    auto* layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setSpacing(8);
    layout->setContentsMargins(0, 0, 0, 0);
    impl_->nameLabel = new QLabel(translated("<shelf name>"), this);
    impl_->nameLabel->setObjectName(QStringLiteral("name"));
    impl_->nameLabel->setMinimumWidth(120);
    impl_->pathLabel = new QLabel(translated("<shelf path>"), this);
    impl_->pathLabel->setObjectName(QStringLiteral("path"));
    // With its width hint ignored, a long path neither widens the row nor stops it from shrinking.
    impl_->pathLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    impl_->pathLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    impl_->writable = new QRadioButton(translated("Default"), this);
    impl_->writable->setObjectName(QStringLiteral("writable"));
    auto* buttons = new QWidget(this);
    buttons->setObjectName(QStringLiteral("widget"));
    auto* buttonsLayout = new QHBoxLayout(buttons);
    buttonsLayout->setObjectName(QStringLiteral("horizontalLayout_2"));
    buttonsLayout->setSpacing(0);
    buttonsLayout->setContentsMargins(0, 0, 0, 0);
    impl_->add = new QToolButton(buttons);
    impl_->add->setObjectName(QStringLiteral("add"));
    impl_->add->setText(QStringLiteral("+"));
    impl_->remove = new QToolButton(buttons);
    impl_->remove->setObjectName(QStringLiteral("remove"));
    impl_->remove->setText(QStringLiteral("-"));
    buttonsLayout->addWidget(impl_->add);
    buttonsLayout->addWidget(impl_->remove);
    layout->addWidget(impl_->nameLabel);
    layout->addWidget(impl_->pathLabel, 1);
    layout->addWidget(impl_->writable);
    layout->addWidget(buttons);

    impl_->nameLabel->setText(name);
    impl_->nameLabel->setToolTip(name);
    impl_->pathLabel->setToolTip(path);
    impl_->elidePath();
    impl_->remove->setVisible(true);
    impl_->add->setVisible(false);
    impl_->writable->setEnabled(!readOnly);
    // Comes before the connections and before the button joins the group, so it only gives the
    // remove button its starting state.
    setWritableState(false);

    connect(impl_->remove, &QToolButton::clicked, this, &ShelfPathWidget::onRemoveClicked);
    // disable() has two overloads, so the one without arguments has to be picked by hand; it
    // switches the row back on.
    connect(impl_->add, &QToolButton::clicked, this, qOverload<>(&ShelfPathWidget::disable));
    connect(impl_->writable, &QRadioButton::toggled, this, &ShelfPathWidget::setWritableState);
    if (group)
        group->addButton(impl_->writable);
}

ShelfPathWidget::~ShelfPathWidget() = default;

QString ShelfPathWidget::name() const
{
    return impl_->name;
}

QString ShelfPathWidget::path() const
{
    return impl_->path;
}

bool ShelfPathWidget::isReadOnly() const
{
    return impl_->readOnly;
}

bool ShelfPathWidget::isDisabled() const
{
    return impl_->disabled;
}

bool ShelfPathWidget::isWritable() const
{
    return impl_->writable->isChecked();
}

QRadioButton* ShelfPathWidget::writableButton() const
{
    return impl_->writable;
}

QToolButton* ShelfPathWidget::removeButton() const
{
    return impl_->remove;
}

// Both the setter and the slot for the button's toggled(). Listeners are told after each accepted
// call, even one that changes nothing, so they have to ask isWritable(); a read-only row ignores
// true and sends no signal.
void ShelfPathWidget::setWritableState(bool writable)
{
    if (writable && impl_->readOnly)
        return;
    {
        // Without the blocker setChecked() would emit toggled() and enter this slot again. Only
        // this button is silenced: one that the group unchecks in its place still emits toggled()
        // and so updates its own row.
        const QSignalBlocker blocker(impl_->writable);
        // An exclusive group keeps its checked button; it lets go only while it is not exclusive.
        QButtonGroup* group = impl_->writable->group();
        const bool exclusive = group && group->exclusive();
        if (exclusive && !writable)
            group->setExclusive(false);
        impl_->writable->setChecked(writable);
        if (exclusive && !writable)
            group->setExclusive(true);
    }
    impl_->remove->setEnabled(!writable);
    impl_->remove->setToolTip(writable ? translated("Cannot remove the default shelf.") : QString());
    emit writableStateChanged();
}

// True switches the row off. The default mark is left as it is, and the radio button of a
// read-only row stays disabled even when the row is on.
void ShelfPathWidget::disable(bool off)
{
    impl_->remove->setVisible(!off);
    impl_->add->setVisible(off);
    impl_->writable->setEnabled(!off && !impl_->readOnly);
    impl_->nameLabel->setEnabled(!off);
    impl_->pathLabel->setEnabled(!off);
    impl_->disabled = off;
}

void ShelfPathWidget::disable()
{
    disable(false);
}

void ShelfPathWidget::onRemoveClicked()
{
    // The row finishes its own change before the signal, because a listener may drop the row in
    // answer.
    disable(true);
    emit removePathRequested();
}

void ShelfPathWidget::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    impl_->elidePath();
}

} // namespace Qvx
