#include "k7widgets/src/ElidedLabel.h"

#include "k7widgets/src/StyleProperties.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>

namespace Qvx {

struct ElidedLabel::Impl_
{
    QLabel* label = nullptr;
    QString text;
    Qt::TextElideMode mode = Qt::ElideRight;
};

ElidedLabel::ElidedLabel(QWidget* parent)
    : QFrame(parent)
    , impl_(std::make_unique<Impl_>())
{
    impl_->label = new QLabel(this);
    impl_->label->setTextFormat(Qt::PlainText);
    // Without this the label's text width would hold the frame wide and nothing would ever elide.
    impl_->label->setMinimumWidth(1);
    impl_->label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(impl_->label);
}

ElidedLabel::~ElidedLabel() = default;

QString ElidedLabel::text() const
{
    return impl_->text;
}

Qt::TextElideMode ElidedLabel::textElideMode() const
{
    return impl_->mode;
}

void ElidedLabel::setTextElideMode(Qt::TextElideMode mode)
{
    impl_->mode = mode;
    elide();
}

QLabel* ElidedLabel::label() const
{
    return impl_->label;
}

bool ElidedLabel::setLabelStyleProperty(const char* name, const QVariant& value)
{
    return setStyleProperty(impl_->label, name, value);
}

void ElidedLabel::setText(const QString& text)
{
    impl_->text = text;
    elide();
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    elide();
}

void ElidedLabel::elide()
{
    const int width = impl_->label->contentsRect().width();
    const QString shown = impl_->label->fontMetrics().elidedText(impl_->text, impl_->mode, width);
    impl_->label->setText(shown);
    impl_->label->setToolTip(shown == impl_->text ? QString() : impl_->text);
}

} // namespace Qvx
