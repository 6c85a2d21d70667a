#include "k7widgets/src/EditLabel.h"

#include "k7widgets/src/ElidedLabel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QValidator>

namespace Qvx {

// Filters the label's and the line edit's events; a nested class, so it connects without meta-object.
class EditLabel::Impl : public QObject
{
public:
    explicit Impl(EditLabel* owner)
        : widget(owner)
        , layout(new QHBoxLayout(owner))
        , label(new ElidedLabel(owner))
        , lineEdit(new QLineEdit(owner))
    {
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(lineEdit);
        layout->addWidget(label);
        lineEdit->hide();
        label->installEventFilter(this);
        lineEdit->installEventFilter(this);
        connect(lineEdit, &QLineEdit::editingFinished, this, &Impl::onEditNameFinished);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!editable || !widget->isEnabled())
            return false;
        if (watched == label && event->type() == QEvent::MouseButtonDblClick && lineEdit->isHidden()) {
            if (static_cast<QMouseEvent*>(event)->buttons() == Qt::LeftButton)
                widget->enterEdition();
        } else if (watched == lineEdit && lineEdit->isVisible()) {
            if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
                cancel();
            else if (event->type() == QEvent::FocusOut && !lineEdit->hasAcceptableInput())
                repairOrCancel();
        }
        return false;
    }

    void repairOrCancel()
    {
        if (const QValidator* validator = lineEdit->validator()) {
            QString text = lineEdit->text();
            validator->fixup(text);
            if (text != lineEdit->text())
                lineEdit->setText(text);
        }
        if (!lineEdit->hasAcceptableInput())
            cancel();
    }

    void cancel()
    {
        // The line edit reports its focus loss after this filter, now with the label's (acceptable) text: a
        // cancelled edition must not commit that.
        cancelled = true;
        lineEdit->setText(label->text());
        // Hiding the focused line edit takes its focus, and a focus loss with acceptable input would commit:
        // a cancel stays silent.
        const QSignalBlocker blocker(lineEdit);
        label->show();
        lineEdit->hide();
        lineEdit->setCursor(Qt::ArrowCursor);
    }

    void onEditNameFinished()
    {
        if (cancelled)
            return;
        label->show();
        {
            // Hiding takes the focus, and the line edit would report that focus loss as a second finish.
            const QSignalBlocker blocker(lineEdit);
            lineEdit->hide();
        }
        lineEdit->setCursor(Qt::ArrowCursor);
        label->setText(lineEdit->text());
        emit widget->textEditionFinished();
    }

    EditLabel* widget;
    QHBoxLayout* layout;
    ElidedLabel* label;
    QLineEdit* lineEdit;
    bool editable = false;
    bool cancelled = false; // since the last edition began
};

EditLabel::EditLabel(QWidget* parent)
    : QFrame(parent)
    , impl_(new Impl(this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setEditable(true);
}

EditLabel::~EditLabel()
{
    delete impl_;
}

QString EditLabel::text() const
{
    return impl_->label->text();
}

void EditLabel::setText(const QString& text)
{
    impl_->label->setText(text);
}

bool EditLabel::isEditable() const
{
    return impl_->editable;
}

void EditLabel::setEditable(bool editable)
{
    impl_->editable = editable;
    impl_->label->setLabelStyleProperty("editable", editable);
}

void EditLabel::setValidator(QValidator* validator)
{
    impl_->lineEdit->setValidator(validator);
}

ElidedLabel* EditLabel::label() const
{
    return impl_->label;
}

QLineEdit* EditLabel::lineEdit() const
{
    return impl_->lineEdit;
}

void EditLabel::enterEdition()
{
    impl_->cancelled = false;
    impl_->label->hide();
    impl_->lineEdit->show();
    impl_->lineEdit->setCursor(Qt::IBeamCursor);
    impl_->lineEdit->setFocus(Qt::OtherFocusReason);
    impl_->lineEdit->setText(impl_->label->text());
    impl_->lineEdit->selectAll();
    emit startEdition();
}

void EditLabel::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // A hidden line edit has never been laid out: its size hint is the height it takes when shown.
    setFixedHeight(impl_->lineEdit->isVisible() ? impl_->lineEdit->height() : impl_->lineEdit->sizeHint().height());
}

} // namespace Qvx
