#pragma once

// Collects the baking library's log lines for one test, as "severity|source|message".

#include "baking/src/BakingLogger.h"

#include <QString>
#include <QStringList>
#include <string>

namespace Qvx::test {

struct LogCapture
{
    QStringList lines;
    LogCapture()
    {
        Baking::logger().setCallback([this](Logger::LogSeverity severity, std::string source, std::string message) {
            lines << QStringLiteral("%1|%2|%3")
                         .arg(int(severity))
                         .arg(QString::fromStdString(source), QString::fromUtf8(message.c_str()));
        });
    }
    ~LogCapture() { Baking::logger().setCallback({}); }
};

} // namespace Qvx::test
