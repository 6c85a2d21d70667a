#pragma once

#include <QModelIndex>
#include <QWidget>
#include <memory>

class QTimer;

namespace Qvx {

class ElidedLabel;
class LogModel;

// The status bar's announcer of the log's warnings and errors while the log dock is not on screen. A burst
// is paced so that each line stays about a second (at most 10 lines wait); clicking the line opens the log
// at it. Main thread only.
class StatusBarUserMessage : public QWidget
{
    Q_OBJECT

public:
    enum DisplayMode
    {
        Hidden = 0, // the log dock is visible
        Visible = 1,
    };
    Q_ENUM(DisplayMode)

    static constexpr int kPacingMs = 1000;
    static constexpr int kQueueLimit = 10;

    explicit StatusBarUserMessage(LogModel* model, QWidget* parent = nullptr);
    ~StatusBarUserMessage() override;

    DisplayMode displayMode() const;
    ElidedLabel* label() const;
    QModelIndex currentIndex() const;
    int queuedCount() const;
    bool isPacing() const; // the timer runs
    // Clears the shown line, the queue and the hover state.
    void clearMessage();
    // One tick of the pacing timer: the oldest waiting line, or the end of pacing.
    void onTimeout();

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void messageClicked(const QModelIndex& messageIndex);

public slots:
    void setDisplayMode(Qvx::StatusBarUserMessage::DisplayMode mode);

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
