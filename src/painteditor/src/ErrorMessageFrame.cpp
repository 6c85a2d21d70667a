/*
 * Shows a row of labels and buttons and hides it again after a timeout. showMessage() sets the
 * timer first and rebuilds the widgets only when the message's key changes. The hover handlers
 * stop and restart that same timer, with hoverPaused_ recording that a leave has to resume it.
 */
#include "painteditor/src/ErrorMessageFrame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QPushButton>

namespace Qvx {

ErrorMessageFrame::ErrorMessageFrame(QWidget* viewer)
    : QFrame(viewer)
    , viewer_(viewer)
{
    setObjectName(QStringLiteral("viewport_error_message"));
    setCursor(Qt::ArrowCursor);
    hide();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(4, 4, 4, 4);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &ErrorMessageFrame::hideMessage);
}

ErrorMessageFrame::~ErrorMessageFrame()
{
    timer_.stop();
}

void ErrorMessageFrame::showMessage(const std::vector<Item>& items, int timeoutMs)
{
    timeout_ = timeoutMs;
    hoverPaused_ = false;
    if (timeoutMs < 1)
        timer_.stop();
    else
        timer_.start(timeoutMs);

    QString key;
    for (const Item& item : items) {
        if (const auto* text = std::get_if<QString>(&item))
            key += *text;
        else
            key += QStringLiteral("<btn>%1</btn>").arg(std::get<Button>(item).caption);
    }
    // Compared after the timer was set, so a repeated message still gets its new timeout.
    // hideMessage() empties the key, which lets the same message appear again later.
    if (key == key_)
        return;

    clear();
    key_ = key;
    for (const Item& item : items) {
        if (const auto* text = std::get_if<QString>(&item)) {
            layout()->addWidget(new QLabel(*text, this));
            continue;
        }
        const Button& button = std::get<Button>(item);
        auto* push = new QPushButton(button.caption, this);
        push->setCursor(Qt::PointingHandCursor);
        // The action is copied, since the caller's items need not outlive this call.
        connect(push, &QPushButton::clicked, this, [this, action = button.action] {
            if (action && action())
                hideMessage();
        });
        layout()->addWidget(push);
    }
    show();
}

void ErrorMessageFrame::hideMessage()
{
    timeout_ = 0;
    timer_.stop();
    hoverPaused_ = false;
    hide();
    clear();
}

void ErrorMessageFrame::clear()
{
    key_.clear();
    // takeAt() hands over the layout item but not its widget. The widget needs deleteLater()
    // because a button's own click can lead here through hideMessage().
    while (QLayoutItem* item = layout()->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

void ErrorMessageFrame::enterEvent(QEvent* event)
{
    QFrame::enterEvent(event);
    if (timer_.isActive()) {
        timer_.stop();
        hoverPaused_ = true;
    }
}

void ErrorMessageFrame::leaveEvent(QEvent* event)
{
    QFrame::leaveEvent(event);
    if (hoverPaused_) {
        hoverPaused_ = false;
        // 5000 ms leaves 1500 ms, counted from the leave, however much remained before.
        timer_.start(timeout_ * 3 / 10);
    }
}

} // namespace Qvx
