#pragma once

// Collects what is logged on one channel for the length of a test, debug errors included (they reach the
// manager through Qt's message handler as "\"[DBG ERROR][channel]\" text").

#include "log/src/LogManager.h"

#include <QMutex>
#include <QSharedPointer>
#include <QStringList>

namespace ExportTest {

class LogCapture
{
public:
    explicit LogCapture(const QString& channel)
        : sink_(QSharedPointer<Sink>::create(channel))
    {
        Qvx::LogManager_::instance()->stopBuffering();
        Qvx::LogManager_::installMessageHandler();
        Qvx::LogManager_::instance()->addDelegate(sink_);
    }
    ~LogCapture() { Qvx::LogManager_::instance()->removeDelegate(sink_); }

    // Messages logged with `severity` on the channel.
    QStringList messages(Qvx::LogSeverity severity) const
    {
        QMutexLocker locker(&sink_->mutex);
        QStringList out;
        for (const auto& [s, text] : sink_->lines)
            if (s == severity)
                out << text;
        return out;
    }
    QStringList errors() const { return messages(Qvx::LogSeverity::Error); }
    // Debug errors of the channel, without their prefix.
    QStringList debugErrors() const { return debugMessages("ERROR"); }
    // Debug lines of the channel of one kind ("INFO", "WARNING", "ERROR"), without their prefix.
    QStringList debugMessages(const char* kind) const
    {
        QMutexLocker locker(&sink_->mutex);
        const QString prefix = QStringLiteral("\"[DBG %1][%2]\" ").arg(QLatin1String(kind), sink_->channel);
        QStringList out;
        for (const auto& [s, text] : sink_->qtLines)
            if (text.startsWith(prefix))
                out << text.mid(prefix.size());
        return out;
    }

private:
    struct Sink : Qvx::ILogDelegate
    {
        explicit Sink(const QString& name)
            : channel(name)
        {
        }
        void log(Qvx::LogSeverity severity, const Qvx::LogChannel& from, const QString& message) override
        {
            QMutexLocker locker(&mutex);
            if (from == channel)
                lines.append({ severity, message });
            else if (from == QLatin1String("Qt"))
                qtLines.append({ severity, message });
        }
        QString channel;
        mutable QMutex mutex;
        QList<QPair<Qvx::LogSeverity, QString>> lines;
        QList<QPair<Qvx::LogSeverity, QString>> qtLines;
    };
    QSharedPointer<Sink> sink_;
};

} // namespace ExportTest
