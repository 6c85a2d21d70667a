#include "k7widgets/src/BoolWidget.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace Qvx {

BoolWidget::BoolWidget(QWidget* parent)
    : QWidget(parent)
{
    // Made without parent: the layout hands it to the widget.
    button_ = new QToolButton();
    button_->setCheckable(true);
    button_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(button_, &QToolButton::toggled, this, &BoolWidget::onValueChanged);
    button_->setText(tr("Off"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(button_);
}

QVXUInt32 BoolWidget::value() const
{
    return button_->isChecked() ? 1 : 0;
}

void BoolWidget::setValue(QVXUInt32 v)
{
    // The button only emits toggled when its state changes, so an unchanged value announces nothing.
    button_->setChecked(v != 0);
}

void BoolWidget::onValueChanged()
{
    button_->setText(button_->isChecked() ? tr("On") : tr("Off"));
    emit valueChanged();
}

} // namespace Qvx
