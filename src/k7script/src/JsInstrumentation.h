#pragma once

#include <QObject>
#include <QVariantMap>

namespace Qvx {

// `qvx_.instrumentation`: what the application process costs, for scripts that measure it. One per engine,
// owned by it; no wrapper module.
class JsInstrumentation : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~JsInstrumentation() override;

    // "residentMemory" (the resident set) and "virtualMemory" (the data segment, which grows with every
    // allocation), in bytes as 64-bit integers; both 0 when the system does not tell.
    Q_INVOKABLE QVariant memoryUsage() const;
    Q_INVOKABLE qlonglong applicationPid() const;
};

// The two counters read from the text of /proc/<pid>/status; 0 for a missing or unreadable field.
QVariantMap memoryUsageFromStatus(const QString& status);

} // namespace Qvx
