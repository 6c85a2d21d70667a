#include "k7widgets/src/StyleProperties.h"

#include <QStyle>
#include <QWidget>

namespace Qvx {

namespace {
// True when the property changed.
bool assignProperty(QWidget* widget, const char* name, const QVariant& value)
{
    if (widget->property(name) == value)
        return false;
    widget->setProperty(name, value);
    return true;
}
} // namespace

bool setStyleProperty(QWidget* widget, const char* name, const QVariant& value)
{
    if (!widget || !assignProperty(widget, name, value))
        return false;
    repolishWidget(widget);
    return true;
}

bool setStyleProperties(QWidget* widget, const QMap<QByteArray, QVariant>& properties)
{
    if (!widget)
        return false;
    bool changed = false;
    for (auto it = properties.cbegin(); it != properties.cend(); ++it)
        changed = assignProperty(widget, it.key().constData(), it.value()) || changed;
    if (changed)
        repolishWidget(widget);
    return changed;
}

void repolishWidget(QWidget* widget)
{
    if (!widget)
        return;
    QStyle* style = widget->style();
    style->unpolish(widget);
    style->polish(widget);
    widget->update();
}

} // namespace Qvx
