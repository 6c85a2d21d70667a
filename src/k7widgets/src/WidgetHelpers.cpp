#include "k7widgets/src/WidgetHelpers.h"

#include <QPalette>
#include <QVBoxLayout>
#include <QWidget>

namespace Qvx {

QVBoxLayout* createVBoxLayout(QWidget* parent)
{
    auto* layout = new QVBoxLayout(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    return layout;
}

void clearDisabledLightBrush(QWidget* widget)
{
    if (!widget)
        return;
    QPalette palette = widget->palette();
    palette.setBrush(QPalette::Disabled, QPalette::Light, QBrush(Qt::transparent, Qt::SolidPattern));
    widget->setPalette(palette);
}

} // namespace Qvx
