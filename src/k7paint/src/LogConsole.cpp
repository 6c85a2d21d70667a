#include "k7paint/src/LogConsole.h"

#include "k7paint/src/LogModel.h"
#include "k7paint/src/LogWindow.h"
#include "k7paint/src/ShellHost.h"
#include "k7paint/src/StatusBarUserMessage.h"
#include "k7paint/src/UIModes.h"

#include <QDockWidget>
#include <QPointer>
#include <QSharedPointer>
#include <QStatusBar>
#include <QTimer>

namespace Qvx {

struct LogConsole::Impl_
{
    std::unique_ptr<LogModel> model;
    QSharedPointer<LogToSignal> delegate;
    QPointer<LogWindow> window;
    QPointer<StatusBarUserMessage> statusMessage;
    // The announcer when no status bar took it.
    std::unique_ptr<StatusBarUserMessage> ownedStatusMessage;
    // Lines delivered since the last pass of the event loop, added to the model as one block: the views
    // then handle one insertion per burst instead of one per line.
    QVector<LogModel::Entry> pending;
    QTimer flushTimer;
};

LogConsole::LogConsole()
    : impl_(std::make_unique<Impl_>())
{
    registerLogMetaTypes();
    impl_->model = std::make_unique<LogModel>();
    impl_->flushTimer.setSingleShot(true);
    impl_->flushTimer.setInterval(0);
    connect(&impl_->flushTimer, &QTimer::timeout, this, &LogConsole::flush);
    impl_->delegate = QSharedPointer<LogToSignal>::create();
    impl_->window = new LogWindow(impl_->model.get());
    impl_->window->setObjectName(QStringLiteral("Log Window"));
    connect(impl_->delegate.data(), &LogToSignal::messageAdded, this, &LogConsole::appendMessage, Qt::QueuedConnection);

    auto* message = new StatusBarUserMessage(impl_->model.get());
    impl_->statusMessage = message;
    connect(message, &StatusBarUserMessage::messageClicked, impl_->window.data(),
        qOverload<const QModelIndex&>(&LogWindow::show));

    ShellHost* host = ShellHost::current();
    QStatusBar* statusBar = host ? host->statusBar() : nullptr;
    if (statusBar)
        statusBar->addWidget(message, 0);
    else
        impl_->ownedStatusMessage.reset(message);

    QDockWidget* dock = host ? host->addDockWidget(impl_->window.data(), Qt::BottomDockWidgetArea,
                            EDITION_MODE | VISUALISATION_MODE, QStringLiteral("style:ImagesGUI/dock_log.svg"), 0)
                             : nullptr;
    if (dock) {
        connect(dock, &QDockWidget::visibilityChanged, this, [this](bool visible) {
            if (impl_->statusMessage)
                impl_->statusMessage->setDisplayMode(
                    visible ? StatusBarUserMessage::Hidden : StatusBarUserMessage::Visible);
        });
    }

    if (LogManager_* manager = LogManager_::instance()) {
        manager->addDelegate(impl_->delegate, QStringLiteral("IRay"));
        manager->stopBuffering();
    }
}

LogConsole::~LogConsole()
{
    if (LogManager_* manager = LogManager_::instance())
        manager->removeDelegate(impl_->delegate);
    impl_->ownedStatusMessage.reset();
    impl_->model.reset();
    // Ours even once a dock adopted it; gone already when the dock was deleted first.
    delete impl_->window.data();
}

LogModel* LogConsole::model() const
{
    return impl_->model.get();
}

LogWindow* LogConsole::window() const
{
    return impl_->window;
}

StatusBarUserMessage* LogConsole::statusMessage() const
{
    return impl_->statusMessage;
}

QString LogConsole::lineText(const LogChannel& channel, const QString& message)
{
    // Concatenated, not substituted: a "%1" or "%2" inside a channel name stays as written (and one
    // allocation per line matters at thousands of lines per second).
    QString text;
    text.reserve(channel.size() + message.size() + 3);
    text += QLatin1Char('[');
    text += channel;
    text += QLatin1String("] ");
    text += message;
    return text;
}

void LogConsole::appendMessage(LogSeverity severity, const LogChannel& channel, const QString& message)
{
    if (static_cast<quint32>(severity) > 2)
        return;
    impl_->pending.append({ lineText(channel, message), severity });
    if (!impl_->flushTimer.isActive())
        impl_->flushTimer.start();
}

void LogConsole::flush()
{
    impl_->flushTimer.stop();
    QVector<LogModel::Entry> lines;
    lines.swap(impl_->pending);
    impl_->model->addMessages(lines);
}

} // namespace Qvx
