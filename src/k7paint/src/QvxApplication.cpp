/*
 * Wraps Qt's event delivery so that an exception leaving a handler ends the process with a report
 * instead of travelling on through Qt. Both catch branches lead to one function that does not
 * return, passing the exception's text or null when there is none.
 */
#include "k7paint/src/QvxApplication.h"

#include "k7paint/src/CrashReportRequest.h"
#include "k7paint/src/K7PaintConstants.h"
#include "k7widgets/src/MessageBox.h"
#include "log/src/LogManager.h"

#include <QEvent>
#include <QThread>
#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <memory>
#include <typeinfo>

namespace Qvx {

QvxApplication::QvxApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

QvxApplication::~QvxApplication() = default;

bool QvxApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        const QString what = QString::fromLocal8Bit(e.what());
        // Does not return, which is why notify() has no return value after the catch blocks.
        detail::endAfterEscapedException(&what, receiver, event);
    } catch (...) {
        detail::endAfterEscapedException(nullptr, receiver, event);
    }
}

namespace detail {

QString demangledTypeName(const char* mangled)
{
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence free as the deleter. If it fails, the
    // mangled name is returned unchanged.
    std::unique_ptr<char, decltype(&std::free)> readable(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
    return QString::fromLatin1(status == 0 && readable ? readable.get() : mangled);
}

QString escapedExceptionLine(const QString* what, QObject* receiver, QEvent* event)
{
    // typeid on the dereferenced pointer gives the object's dynamic class; on a null pointer it
    // would throw, so null is tested first.
    const QString eventType = event ? demangledTypeName(typeid(*event).name()) : QString();
    const QString receiverName = receiver ? receiver->objectName() : QString();
    const QString receiverType = receiver ? demangledTypeName(typeid(*receiver).name()) : QString();
    // A null `what`, not an empty string, selects the other form. Passing all the texts in one
    // arg() call keeps a "%2" inside the exception's message from being taken as a placeholder.
    if (what)
        return QStringLiteral("Error %1 sending event %2 to object %3 (%4)")
            .arg(*what, eventType, receiverName, receiverType);
    return QStringLiteral("Error <unknown> sending event %1 to object %2 (%3)")
        .arg(eventType, receiverName, receiverType);
}

void endAfterEscapedException(const QString* what, QObject* receiver, QEvent* event)
{
    // A box is a widget: off the GUI thread the log line and the crash report are all the user gets.
    const bool onGuiThread
        = QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
    if (what && onGuiThread) {
        showMessageBox(MessageBoxKind::Critical, nullptr, QStringLiteral("k7paint_exception_error_message_box"),
            QObject::tr("Tavrel Limnex critical error"),
            QObject::tr("Tavrel Limnex encountered an unexpected error and is now exiting, please restart Tavrel "
                        "Limnex and send a crash report.\n\nReason:\n%1")
                .arg(*what),
            QMessageBox::Ok);
    }
    const QString line = escapedExceptionLine(what, receiver, event);
    logDebugError(kMainChannel).noquote() << line;
    requestCrashReport(line);
    // Skips static destructors and atexit handlers, so the log line and the report request must
    // come before it.
    std::_Exit(EXIT_FAILURE);
}

} // namespace detail

} // namespace Qvx
