#pragma once

#include <QApplication>
#include <QString>

namespace Qvx {

// The process's QApplication. An exception that escapes an event handler ends the process: the user is
// told in a critical box (main thread only, and only for a standard exception), the failure is logged on
// "Main", a crash report is requested and the process exits at once, without tear-down.
class QvxApplication : public QApplication
{
public:
    QvxApplication(int& argc, char** argv);
    ~QvxApplication() override;

    bool notify(QObject* receiver, QEvent* event) override;
};

namespace detail {
// The readable class name of a compiler-given type name ("N3Qvx9LogWindowE" -> "Qvx::LogWindow").
QString demangledTypeName(const char* mangled);
// The log line of an escaped exception; an empty `what` stands for a value that was no std::exception.
QString escapedExceptionLine(const QString* what, QObject* receiver, QEvent* event);
// Box (standard exceptions on the GUI thread), log line, crash report, then std::_Exit(EXIT_FAILURE).
[[noreturn]] void endAfterEscapedException(const QString* what, QObject* receiver, QEvent* event);
} // namespace detail

} // namespace Qvx
