#pragma once

// The lines logged on "SVT pool factory" while it is installed as a log delegate. Any thread may log.
#include "log/src/LogManager.h"

#include <QMutex>
#include <QStringList>
#include <utility>

namespace Qvx::SVT::TestSupport {

class FactoryLog : public ILogDelegate
{
public:
    void log(LogSeverity, const LogChannel& channel, const QString& message) override
    {
        QMutexLocker lock(&mutex);
        if (channel == QLatin1String("SVT pool factory"))
            lines << message;
    }
    QStringList taken()
    {
        QMutexLocker lock(&mutex);
        return std::exchange(lines, {});
    }
    QMutex mutex;
    QStringList lines;
};

} // namespace Qvx::SVT::TestSupport
