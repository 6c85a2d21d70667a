/*
 * Shows the log's new warnings and errors one at a time in an elided label. Rows inserted into the
 * model are filtered by severity, then shown at once or queued, and a repeating timer takes one
 * line from the queue per tick. The running timer is itself the state that says a line is still
 * having its turn. While hidden, the widget skips the pacing and just keeps the label at the
 * latest message.
 */
#include "k7paint/src/StatusBarUserMessage.h"

#include "k7paint/src/LogModel.h"
#include "k7widgets/src/ElidedLabel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

namespace Qvx {

struct StatusBarUserMessage::Impl_
{
    QPointer<LogModel> model;
    QTimer timer;
    QList<QModelIndex> queue;
    QPointer<ElidedLabel> label;
    QModelIndex currentIndex;
    DisplayMode displayMode = Visible;

    // Does nothing once the model or the label is gone, as both are held by QPointer. The text is
    // simplified so that a message with line breaks fits on one line.
    void showLine(const QModelIndex& index)
    {
        if (!model || !label)
            return;
        const LogModel::Entry& entry = model->entry(index);
        label->setLabelStyleProperty("messageType",
            entry.severity == LogSeverity::Warning ? QStringLiteral("warning") : QStringLiteral("error"));
        label->setText(entry.text.simplified());
        currentIndex = index;
    }

    void setHovered(bool hovered)
    {
        if (label)
            label->setLabelStyleProperty("messageHovered", hovered);
    }

    // The gate for clicks, hover and the context menu: an empty label reacts to none of them.
    bool hasText() const { return label && !label->text().isEmpty(); }
};

StatusBarUserMessage::StatusBarUserMessage(LogModel* model, QWidget* parent)
    : QWidget(parent)
    , impl_(std::make_unique<Impl_>())
{
    impl_->model = model;
    impl_->timer.setInterval(kPacingMs);
    impl_->label = new ElidedLabel;
    // Without this attribute Qt sends the label no HoverEnter or HoverLeave events for the filter
    // to see.
    impl_->label->setAttribute(Qt::WA_Hover);
    impl_->label->installEventFilter(this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 2);
    layout->setSpacing(0);
    // The layout gives the label this widget as its parent, which then owns it.
    layout->addWidget(impl_->label);

    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (!impl_->hasText())
            return;
        QMenu menu;
        QAction* clear = menu.addAction(tr("Clear"));
        connect(clear, &QAction::triggered, this, &StatusBarUserMessage::clearMessage);
        menu.exec(mapToGlobal(pos));
    });
    connect(&impl_->timer, &QTimer::timeout, this, &StatusBarUserMessage::onTimeout);
    connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
        if (!impl_->model)
            return;
        for (int row = first; row <= last; ++row) {
            const QModelIndex index = impl_->model->index(row, 0);
            const LogSeverity severity = impl_->model->entry(index).severity;
            if (severity != LogSeverity::Warning && severity != LogSeverity::Error)
                continue;
            // Nothing is paced while hidden: each new line replaces the last, so the newest is in
            // place when the widget is shown again.
            if (impl_->displayMode == Hidden) {
                impl_->showLine(index);
            } else if (!impl_->timer.isActive()) {
                impl_->showLine(index);
                impl_->timer.start();
            } else {
                // Example: 12 errors arrive at once while idle. The first is shown, 11 are queued
                // and the oldest of those is dropped; the other 10 follow at one-second steps, and
                // the tick at 11 seconds ends the pacing.
                impl_->queue.append(index);
                while (impl_->queue.size() > kQueueLimit)
                    impl_->queue.removeFirst();
            }
        }
    });
    // A reset invalidates the model's indexes, so the queued ones must not be used afterwards.
    connect(model, &QAbstractItemModel::modelReset, this, &StatusBarUserMessage::clearMessage);
}

StatusBarUserMessage::~StatusBarUserMessage() = default;

StatusBarUserMessage::DisplayMode StatusBarUserMessage::displayMode() const
{
    return impl_->displayMode;
}

ElidedLabel* StatusBarUserMessage::label() const
{
    return impl_->label;
}

QModelIndex StatusBarUserMessage::currentIndex() const
{
    return impl_->currentIndex;
}

int StatusBarUserMessage::queuedCount() const
{
    return impl_->queue.size();
}

bool StatusBarUserMessage::isPacing() const
{
    return impl_->timer.isActive();
}

// The current index is kept; the empty text is what stops clicks from reporting it.
void StatusBarUserMessage::clearMessage()
{
    impl_->timer.stop();
    impl_->queue.clear();
    if (impl_->label)
        impl_->label->setText(QString());
    impl_->setHovered(false);
}

void StatusBarUserMessage::onTimeout()
{
    // Pacing ends one full interval after the last line appeared, so a message arriving in between
    // still waits its turn.
    if (impl_->queue.isEmpty()) {
        impl_->timer.stop();
        return;
    }
    impl_->showLine(impl_->queue.takeFirst());
}

void StatusBarUserMessage::setDisplayMode(DisplayMode mode)
{
    impl_->displayMode = mode;
    if (mode == Hidden) {
        // The waiting lines are about to be discarded, so the label jumps to the newest first.
        if (!impl_->queue.isEmpty())
            impl_->showLine(impl_->queue.last());
        impl_->timer.stop();
        impl_->queue.clear();
        impl_->setHovered(false);
    }
    setVisible(mode == Visible);
}

bool StatusBarUserMessage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == impl_->label && impl_->hasText()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                emit messageClicked(impl_->currentIndex);
            break;
        case QEvent::HoverEnter:
            impl_->setHovered(true);
            break;
        case QEvent::HoverLeave:
        case QEvent::Leave:
        case QEvent::FocusOut:
            impl_->setHovered(false);
            break;
        default:
            break;
        }
    }
    // The events handled above are only observed and still reach the label.
    return QWidget::eventFilter(watched, event);
}

} // namespace Qvx
