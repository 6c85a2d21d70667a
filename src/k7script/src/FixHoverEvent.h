#pragma once

#include <QObject>

namespace Qvx {

// Watches its parent widget: when the pointer leaves it, the QML scene gets a move to (-1, -1) first, so no
// item stays hovered. Never consumes an event.
class FixHoverEvent : public QObject
{
    Q_OBJECT

public:
    explicit FixHoverEvent(QObject* parent);
    ~FixHoverEvent() override;

    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace Qvx
