#pragma once

// Collects the critical lines of the Qt message stream (where debug-error lines go) while it lives.

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <utility>

namespace Qvx::PaintEngine::Test {

class CriticalLines
{
public:
    CriticalLines()
    {
        active() = this;
        previous_ = qInstallMessageHandler(&CriticalLines::handler);
    }
    ~CriticalLines()
    {
        qInstallMessageHandler(previous_);
        active() = nullptr;
    }
    QStringList take() { return std::exchange(lines_, {}); }

private:
    static CriticalLines*& active()
    {
        static CriticalLines* current = nullptr;
        return current;
    }
    static void handler(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        if (type == QtCriticalMsg && active()) {
            active()->lines_ << text;
        }
    }
    QtMessageHandler previous_ = nullptr;
    QStringList lines_;
};

} // namespace Qvx::PaintEngine::Test
