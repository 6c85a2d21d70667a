#pragma once

#include <QObject>
#include <chrono>
#include <functional>

namespace Qvx {

// Holds the GUI thread, each time the open project is about to be locked (before every save and every close),
// until the resource loader has no load in progress and no preview is waiting to be delivered, so that the lock
// never catches a background service half-way. Loads finish on the "Loading Thread": their count is polled every
// 20 ms without processing events. Previews are handed back to the GUI thread by queued calls: their wait
// processes events, user input excluded, so that a click cannot start a second save or a close inside this one.
// Each wait gives up after its bound with a warning on "Application", so that a lost count cannot freeze the
// window; the lock then goes ahead. GUI thread only.
class ServicesThreadSync : public QObject
{
    Q_OBJECT

public:
    using Count = std::function<int()>;

    // Connects the core application's projectAboutToLock; the loads are the resource loader's.
    explicit ServicesThreadSync(Count pendingPreviews = Count());
    ~ServicesThreadSync() override;

    // The counts and the bound of each wait, for tests.
    void setCounts(Count pendingLoads, Count pendingPreviews);
    // The previews manager's count, once it exists (empty: none pending).
    void setPendingPreviews(Count pendingPreviews);
    void setTimeout(std::chrono::milliseconds timeout);

    static constexpr std::chrono::milliseconds kDefaultTimeout { 60000 };

public slots:
    void sync();

private:
    void waitWhilePending(const Count& pending, const QString& what, const std::function<void()>& step) const;

    Count pendingLoads_;
    Count pendingPreviews_;
    std::chrono::milliseconds timeout_ = kDefaultTimeout;
};

} // namespace Qvx
