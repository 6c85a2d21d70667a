#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>

class QString;

namespace Qvx {

// Turns the previews service's announcements of thumbnail batches into the status-bar indicator "Generating
// thumbnail(s) ...": shown once batches kept the application busy for more than 300 ms of the last second,
// removed at the first announcement below that or 1000 ms after the last batch ended. It generates nothing
// itself. Start-up connects the slots to the previews manager's batch signals. GUI thread only.
class ThumbnailManagement : public QObject
{
    Q_OBJECT

public:
    // The status bar's entries; the main window's addStatusIndicator and removeStatusIndicator by default.
    struct Indicator
    {
        std::function<int(const QString&)> add;
        std::function<void(int)> remove;
    };
    // Milliseconds since construction; a QElapsedTimer by default.
    using Clock = std::function<int64_t()>;

    ThumbnailManagement();
    ThumbnailManagement(Indicator indicator, Clock clock);
    ~ThumbnailManagement() override;
    ThumbnailManagement(const ThumbnailManagement&) = delete;
    ThumbnailManagement& operator=(const ThumbnailManagement&) = delete;

    bool isIndicatorShown() const;
    // Runs the hide timer's timeout now, for tests on a clock of their own.
    void fireHideTimer();
    bool isHideTimerActive() const;

public slots:
    void onStartThumbnailGeneration();
    void onEndThumbnailGeneration();

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
