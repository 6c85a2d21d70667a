#include "k7widgets/src/ComboBox.h"

#include <QHelpEvent>
#include <QToolTip>

namespace Qvx {

ComboBox::ComboBox(QWidget* parent)
    : QComboBox(parent)
{
}

bool ComboBox::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip && parentWidget() && (!toolTip().isNull() || currentTextToolTip)) {
        const QString text = toolTip().isEmpty() ? currentText() : toolTip();
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text, parentWidget());
        return true;
    }
    return QComboBox::event(event);
}

} // namespace Qvx
