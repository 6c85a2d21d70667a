#include "k7widgets/src/StylableWidget.h"

#include <QPainter>
#include <QStyleOption>

namespace Qvx::Style {

StylableWidget::StylableWidget(QWidget* parent)
    : QWidget(parent)
{
}

void StylableWidget::paintEvent(QPaintEvent*)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

} // namespace Qvx::Style
