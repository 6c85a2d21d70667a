#pragma once

// An xdotool script that presses the left button at `start`, moves in six steps to `end` and releases there,
// slowly enough for the drag to start and the drop target to see the pointer.

#include <QPoint>
#include <QStringList>

namespace ViewsTest {

inline QStringList pointerDragScript(const QPoint& start, const QPoint& end)
{
    QStringList script { QStringLiteral("mousemove"), QString::number(start.x()), QString::number(start.y()),
        QStringLiteral("sleep"), QStringLiteral("0.3"), QStringLiteral("mousedown"), QStringLiteral("1") };
    for (int step = 1; step <= 6; ++step) {
        const QPoint p = start + (end - start) * step / 6;
        script << QStringLiteral("sleep") << QStringLiteral("0.15") << QStringLiteral("mousemove")
               << QString::number(p.x()) << QString::number(p.y());
    }
    script << QStringLiteral("sleep") << QStringLiteral("0.3") << QStringLiteral("mouseup") << QStringLiteral("1");
    return script;
}

} // namespace ViewsTest
