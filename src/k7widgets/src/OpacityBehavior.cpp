#include "k7widgets/src/OpacityBehavior.h"

#include "k7widgets/src/StyleProperties.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QWidget>

namespace Qvx::Style {

namespace {
// Follows the enabled state of the widget it watches and switches the widget's opacity effect with it.
class OpacityFollower : public QObject
{
public:
    OpacityFollower(QWidget* widget, QGraphicsOpacityEffect* effect)
        : QObject(widget)
        , effect_(effect)
    {
        widget->installEventFilter(this);
        update(widget);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::EnabledChange)
            update(static_cast<QWidget*>(watched));
        return false;
    }

private:
    void update(QWidget* widget) { effect_->setEnabled(!widget->isEnabled()); }

    QGraphicsOpacityEffect* effect_;
};
} // namespace

void installOpacityBehavior(QWidget* widget)
{
    // An effect of the widget's own (a shadow, say) is never replaced.
    if (!widget || widget->graphicsEffect())
        return;
    auto* effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(kDisabledOpacity);
    widget->setGraphicsEffect(effect); // the widget owns the effect
    new OpacityFollower(widget, effect); // child of the widget
    setStyleProperty(widget, "overrideDisable", true);
}

} // namespace Qvx::Style
