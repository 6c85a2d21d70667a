#pragma once

#include "log/src/LogManager.h"

#include <QSharedPointer>
#include <QStringList>
#include <ostream>

// Readable failure messages for Qt strings.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace Qvx::AssemblyTest {

// Collects what is logged on one channel while it lives.
class LogCapture
{
public:
    explicit LogCapture(const QString& channel)
        : sink_(QSharedPointer<Sink>::create(channel))
    {
        // Without buffering a new delegate sees only what is logged from now on.
        LogManager_::instance()->stopBuffering();
        LogManager_::instance()->addDelegate(sink_);
    }
    ~LogCapture() { LogManager_::instance()->removeDelegate(sink_); }

    QStringList messages(LogSeverity severity) const
    {
        QStringList out;
        for (const auto& [s, message] : sink_->entries) {
            if (s == severity)
                out << message;
        }
        return out;
    }
    int count() const { return int(sink_->entries.size()); }

private:
    struct Sink : ILogDelegate
    {
        explicit Sink(const QString& channel_)
            : channel(channel_)
        {
        }
        void log(LogSeverity severity, const LogChannel& from, const QString& message) override
        {
            if (from == channel)
                entries.emplace_back(severity, message);
        }
        QString channel;
        std::vector<std::pair<LogSeverity, QString>> entries;
    };
    QSharedPointer<Sink> sink_;
};

} // namespace Qvx::AssemblyTest
