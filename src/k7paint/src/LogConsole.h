#pragma once

#include "log/src/LogManager.h"

#include <QObject>
#include <memory>

namespace Qvx {

class LogModel;
class LogWindow;
class StatusBarUserMessage;

// The log window's service: hooks a LogToSignal delegate into the log manager (replaying what it buffered
// since start, except the "IRay" channels, then ending the buffering), docks the log window at the bottom
// and puts the warning announcer into the status bar of the current shell host. Lines may be logged on any
// thread; they reach the model through a queued connection and are only ever touched on the main thread.
class LogConsole : public QObject
{
    Q_OBJECT

public:
    LogConsole();
    ~LogConsole() override;

    LogModel* model() const;
    LogWindow* window() const;
    StatusBarUserMessage* statusMessage() const;

    // The line of one message: "[channel] message". Only information, warnings and errors are shown.
    static QString lineText(const LogChannel& channel, const QString& message);

public slots:
    void appendMessage(Qvx::LogSeverity severity, const Qvx::LogChannel& channel, const QString& message);
    // Adds the lines delivered so far to the model now (the event loop does it on its next pass).
    void flush();

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
