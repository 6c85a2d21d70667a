#pragma once

// The frame at the bottom-right corner of a viewer that shows short messages: texts and clickable buttons, left
// to right, until replaced (status texts) or for a timeout. Showing the message already shown only restarts its
// timer, so a status text shown every frame does not rebuild its labels. While the mouse is over the frame a
// timed message waits; it goes 30 % of its timeout after the mouse leaves.
//
// Threads: the GUI thread only.
#include <QFrame>
#include <QString>
#include <QTimer>
#include <functional>
#include <variant>
#include <vector>

namespace Qvx {

class ErrorMessageFrame : public QFrame
{
    Q_OBJECT

public:
    struct Button
    {
        QString caption;
        // Hides the message when it returns true.
        std::function<bool()> action;
    };
    using Item = std::variant<QString, Button>;

    explicit ErrorMessageFrame(QWidget* viewer);
    ~ErrorMessageFrame() override;

    // A timeout below 1 ms keeps the message until it is replaced or hidden.
    void showMessage(const std::vector<Item>& items, int timeoutMs);
    void hideMessage();

    // The message shown: its texts and "<btn>caption</btn>" for its buttons; empty when none.
    QString key() const { return key_; }
    int timeout() const { return timeout_; }
    bool isTimerActive() const { return timer_.isActive(); }
    bool isHoverPaused() const { return hoverPaused_; }

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void clear();

    QWidget* viewer_;
    QString key_;
    QTimer timer_;
    bool hoverPaused_ = false;
    int timeout_ = 0;
};

} // namespace Qvx
