/*
 * Sends project messages to the log manager and unpacks nested exceptions. Both exception walkers
 * rethrow a held pointer to inspect it, then recurse into what std::rethrow_if_nested throws:
 * logLevel writes on the way down, innermostMessage carries the deepest text back up.
 */
#include "k7applicationstate/src/ProjectLog.h"

#include "log/src/LogManager.h"

#include <QCoreApplication>
#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <memory>
#include <typeinfo>

namespace Qvx {

QString ProjectLog::projectChannel()
{
    return QStringLiteral("Project");
}

QString ProjectLog::applicationChannel()
{
    return QStringLiteral("Application");
}

namespace {
void logThrough(LogSeverity severity, const QString& channel, const QString& message)
{
    // Without a log manager the message is dropped.
    if (LogManager_* manager = LogManager_::instance())
        manager->log(severity, channel, message);
}

// The class thrown: std::throw_with_nested throws a library template around it, whose name says nothing.
QString typeName(const std::type_info& type)
{
    int status = 0;
    // The demangler allocates its result with malloc, hence std::free as the deleter.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    QString name = QString::fromLatin1(status == 0 && demangled ? demangled.get() : type.name());
    const QString wrapper = QStringLiteral("std::_Nested_exception<");
    // "std::_Nested_exception<Qvx::save_document_error>" becomes "Qvx::save_document_error": the
    // prefix and the closing bracket are cut.
    if (name.startsWith(wrapper) && name.endsWith(QLatin1Char('>')))
        name = name.mid(wrapper.size(), name.size() - wrapper.size() - 1);
    return name;
}

QString innermostMessage(const std::exception_ptr& current)
{
    try {
        std::rethrow_exception(current);
    } catch (const std::exception& exception) {
        try {
            std::rethrow_if_nested(exception);
        } catch (...) {
            const QString inner = innermostMessage(std::current_exception());
            // A nested exception that is no std::exception, or has an empty message, yields
            // nothing here, so this level's own message stands in.
            if (!inner.isEmpty())
                return inner;
        }
        return QString::fromStdString(exception.what());
    } catch (...) {
    }
    return QString();
}

void logLevel(const QString& channel, const std::exception_ptr& current)
{
    try {
        std::rethrow_exception(current);
    } catch (const std::exception& exception) {
        // Logged before descending, which puts the outermost level first; typeid on the reference
        // gives the thrown type, not std::exception.
        ProjectLog::debugError(channel,
            QStringLiteral("%1: %2").arg(typeName(typeid(exception)), QString::fromStdString(exception.what())));
        try {
            std::rethrow_if_nested(exception);
        } catch (...) {
            logLevel(channel, std::current_exception());
        }
    } catch (...) {
        ProjectLog::debugError(channel, QStringLiteral("unknown exception"));
    }
}
} // namespace

void ProjectLog::debugInfo(const QString& channel, const QString& message)
{
    logThrough(LogSeverity::DebugInfo, channel, message);
}

void ProjectLog::debugError(const QString& channel, const QString& message)
{
    logThrough(LogSeverity::DebugError, channel, message);
}

QString ProjectLog::tr(const char* text)
{
    // The context is a lookup key, so changing it would lose the existing translations.
    return QCoreApplication::translate("Qvx::K7PaintProject", text);
}

void ProjectLog::logCurrentExceptionChain(const QString& channel)
{
    // Null when no exception is being handled; nothing is logged then.
    if (std::exception_ptr current = std::current_exception())
        logLevel(channel, current);
}

QString ProjectLog::currentExceptionCause()
{
    const std::exception_ptr current = std::current_exception();
    return current ? innermostMessage(current) : QString();
}

} // namespace Qvx
