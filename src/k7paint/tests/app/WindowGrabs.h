#pragma once

// Grabs of the running application's windows by ImageMagick's `import`, compared by `compare`, and a display of
// its own for a run whose pointer gestures must reach the application alone.

#include "k7paint/tests/app/AppProcess.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <gtest/gtest.h>
#include <iostream>
#include <string>

namespace Qvx::apptest {

// ImageMagick's `import` of the window into `path`.
inline bool grab(const QString& window, const QString& path)
{
    QFile::remove(path);
    runTool(QStringLiteral("import"), { QStringLiteral("-window"), window, path });
    return QImage(path).width() > 0;
}

// What `compare -metric <metric>` prints, with its options, for the two images (cropped to `crop` when given).
inline QString compared(const QString& metric, const QString& a, const QString& b, const QRect& crop = QRect(),
    const QStringList& options = {})
{
    QStringList arguments { QStringLiteral("-metric"), metric };
    arguments += options;
    if (!crop.isNull()) {
        const QString geometry
            = QStringLiteral("%1x%2+%3+%4").arg(crop.width()).arg(crop.height()).arg(crop.x()).arg(crop.y());
        arguments += { QStringLiteral("-extract"), geometry };
    }
    arguments += { a, b, QStringLiteral("null:") };
    QProcess compare;
    compare.start(QStringLiteral("compare"), arguments);
    compare.waitForFinished(30000);
    return QString::fromLatin1(compare.readAllStandardError()).trimmed();
}

inline double differingPixels(const QString& a, const QString& b, const QRect& crop = QRect())
{
    return compared(QStringLiteral("AE"), a, b, crop, { QStringLiteral("-fuzz"), QStringLiteral("2%") }).toDouble();
}

// The normalised RMSE, "12.3 (0.000188)" → 0.000188 (of `crop` when given).
inline double rmse(const QString& a, const QString& b, const QRect& crop = QRect())
{
    const QRegularExpressionMatch match
        = QRegularExpression(QStringLiteral(R"(\(([0-9.e+-]+)\))")).match(compared(QStringLiteral("RMSE"), a, b, crop));
    return match.hasMatch() ? match.captured(1).toDouble() : 1.0;
}

// Grabs until two grabs three seconds apart are equal: the views have drawn what they will draw. Grabs are few
// and far apart: a grab taken while the engine computes can keep its result from ever showing. False when they
// never settle within `timeoutMs`.
inline bool settledGrab(const QString& window, const QString& path, int timeoutMs = 60000)
{
    const QString previous = path + QStringLiteral(".previous.png");
    if (!grab(window, previous))
        return false;
    return waitUntil(
        [&] {
            QThread::sleep(3);
            if (!grab(window, path))
                return false;
            if (differingPixels(previous, path) == 0)
                return true;
            QFile::remove(previous);
            QFile::copy(path, previous);
            return false;
        },
        timeoutMs);
}

// "640x80+1700+60", the geometry of a region as ImageMagick writes it, for failure messages.
inline std::string describe(const QRect& region)
{
    return QStringLiteral("%1x%2+%3+%4")
        .arg(region.width())
        .arg(region.height())
        .arg(region.x())
        .arg(region.y())
        .toStdString();
}

// The bounding box of the pixels that differ between two grabs.
inline QRect changedRegion(const QString& a, const QString& b)
{
    const QImage first = QImage(a).convertToFormat(QImage::Format_RGB32);
    const QImage second = QImage(b).convertToFormat(QImage::Format_RGB32);
    QRect box;
    if (first.size() != second.size())
        return box;
    for (int y = 0; y < first.height(); ++y)
        for (int x = 0; x < first.width(); ++x)
            if (first.pixel(x, y) != second.pixel(x, y))
                box |= QRect(x, y, 1, 1);
    return box;
}

inline QPoint windowOrigin(const QString& window)
{
    const QString shell = runTool(
        QStringLiteral("xdotool"), { QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window });
    const QRegularExpressionMatch x = QRegularExpression(QStringLiteral(R"(X=(-?\d+))")).match(shell);
    const QRegularExpressionMatch y = QRegularExpression(QStringLiteral(R"(Y=(-?\d+))")).match(shell);
    return QPoint(x.captured(1).toInt(), y.captured(1).toInt());
}

inline void xdotool(const QStringList& arguments)
{
    runTool(QStringLiteral("xdotool"), arguments);
}

// The size of the display the tools reach.
inline QSize displaySize()
{
    const QStringList size = runTool(QStringLiteral("xdotool"), { QStringLiteral("getdisplaygeometry") })
                                 .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return QSize(size.value(0).toInt(), size.value(1).toInt());
}

// Where the pointer waits while a window is grabbed: the screen's bottom-left corner, off the views (the brush
// outline follows the pointer) and the menus (a hovered title is drawn highlighted), at the status bar's left end
// that shows nothing following it.
inline QPoint parkedPointer()
{
    return QPoint(2, std::max(displaySize().height(), 8) - 4);
}

inline void parkPointer()
{
    const QPoint parked = parkedPointer();
    xdotool({ QStringLiteral("mousemove"), QString::number(parked.x()), QString::number(parked.y()) });
}

// A display of its own for the run, an Xvfb of 1920 x 1080 (or `size`) that the tools started from now on
// (xdotool, import) reach through DISPLAY. This test program is a client of the shared display itself, and a drag
// that xdotool makes there does not reach the viewers while another Qt program is connected to it.
class PrivateDisplay
{
public:
    explicit PrivateDisplay(const QSize& size = QSize(1920, 1080))
        : previous_(qgetenv("DISPLAY"))
    {
        for (int number = 200 + int(QCoreApplication::applicationPid() % 300); number < 1000; ++number) {
            if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
                continue;
            server_.start(QStringLiteral("Xvfb"),
                { QStringLiteral(":%1").arg(number), QStringLiteral("-screen"), QStringLiteral("0"),
                    QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height()), QStringLiteral("-nolisten"),
                    QStringLiteral("tcp") });
            const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
            if (server_.waitForStarted(5000)
                && waitUntil([&] { return QFile::exists(socket) || server_.state() == QProcess::NotRunning; }, 10000)
                && server_.state() == QProcess::Running) {
                qputenv("DISPLAY", QByteArray(":") + QByteArray::number(number));
                return;
            }
            server_.kill();
            server_.waitForFinished(5000);
        }
    }
    ~PrivateDisplay()
    {
        qputenv("DISPLAY", previous_);
        if (server_.state() != QProcess::NotRunning) {
            server_.terminate();
            if (!server_.waitForFinished(5000)) {
                server_.kill();
                server_.waitForFinished(5000);
            }
        }
    }
    bool isRunning() const { return server_.state() == QProcess::Running; }

private:
    QByteArray previous_;
    QProcess server_;
};

// Keeps the folder of a failed test's grabs for a look (of every test's, with LIMNEX_KEEP_GRABS set).
struct KeepGrabsOnFailure
{
    QTemporaryDir& root;
    ~KeepGrabsOnFailure()
    {
        if (!::testing::Test::HasFailure() && qEnvironmentVariableIsEmpty("LIMNEX_KEEP_GRABS"))
            return;
        root.setAutoRemove(false);
        std::cerr << "grabs kept in " << root.path().toStdString() << std::endl;
    }
};

// A left-button drag from `start` to `end` in twenty moves, one xdotool run at a hand's pace: a drag whose moves
// come far apart (a process started per move on a busy machine) paints nothing.
inline void dragAcross(const QPoint& start, const QPoint& end)
{
    xdotool({ QStringLiteral("mousemove"), QString::number(start.x()), QString::number(start.y()) });
    QThread::msleep(300);
    QStringList drag { QStringLiteral("mousedown"), QStringLiteral("1") };
    for (int i = 1; i <= 20; ++i) {
        const QPoint at = start + (end - start) * i / 20;
        drag += { QStringLiteral("sleep"), QStringLiteral("0.03"), QStringLiteral("mousemove"), QString::number(at.x()),
            QString::number(at.y()) };
    }
    drag += { QStringLiteral("sleep"), QStringLiteral("0.03"), QStringLiteral("mouseup"), QStringLiteral("1") };
    xdotool(drag);
}

} // namespace Qvx::apptest
