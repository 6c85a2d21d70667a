/*
 * Stops a script that runs past its time. A limit puts its deadline in a list shared by the
 * process, where a single thread sleeps until the earliest one, marks it as fired and interrupts
 * its engine. Destroying the limit takes it off the list and clears the interruption if it had
 * fired. The list, the fired marks and the stop flag are touched only under one mutex.
 */
#include "k7script/src/ScriptTimeLimit.h"

#include <QJSEngine>
#include <QSettings>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>
#include <pthread.h>
#include <thread>

namespace Qvx {

namespace detail {

using Clock = std::chrono::steady_clock;

struct ArmedLimit
{
    QJSEngine* engine = nullptr;
    Clock::time_point deadline;
    bool fired = false; // guarded by the watchdog's mutex
};

// One thread for every limit of the process, started at the first limit and ended with the process.
class Watchdog
{
public:
    Watchdog()
        : thread_([this] { run(); })
    {
        // Linux takes at most 15 characters for a thread name; this one has 14.
        pthread_setname_np(thread_.native_handle(), "ScriptWatchdog");
    }
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    void arm(ArmedLimit* limit)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            armed_.push_back(limit);
        }
        // The new deadline may be earlier than the one the thread is sleeping towards, so it must
        // wake and choose again.
        wake_.notify_all();
    }
    // Whether the limit fired; once this returns, the watchdog no longer reaches the limit's engine.
    bool disarm(ArmedLimit* limit)
    {
        // Taking the mutex waits out an interruption in progress. A fired limit has already left
        // the list, so the removal then does nothing.
        std::lock_guard<std::mutex> lock(mutex_);
        armed_.remove(limit);
        return limit->fired;
    }
    bool fired(const ArmedLimit* limit) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return limit->fired;
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // Each wait releases the mutex and the list may change meanwhile, so every wake-up starts
        // over instead of trusting the old iterator.
        while (!stopping_) {
            if (armed_.empty()) {
                wake_.wait(lock);
                continue;
            }
            auto first = armed_.begin();
            for (auto it = armed_.begin(); it != armed_.end(); ++it)
                if ((*it)->deadline < (*first)->deadline)
                    first = it;
            if (Clock::now() < (*first)->deadline) {
                wake_.wait_until(lock, (*first)->deadline);
                continue;
            }
            // setInterrupted is thread-safe; the engine lives while its limit is armed.
            (*first)->fired = true;
            (*first)->engine->setInterrupted(true);
            // Left in the list, a passed deadline would be found again at once and the loop would
            // never sleep.
            armed_.erase(first);
        }
    }

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::list<ArmedLimit*> armed_;
    bool stopping_ = false;
    // Declared last, so the mutex, the list and the flag are constructed before the thread starts
    // using them.
    std::thread thread_;
};

Watchdog& watchdog()
{
    static Watchdog instance;
    return instance;
}

} // namespace detail

struct ScriptTimeLimit::Impl_
{
    int milliseconds = 0;
    detail::ArmedLimit limit;
};

const QString& ScriptTimeLimit::settingKey()
{
    static const QString key = QStringLiteral("Scripting/scriptTimeLimit");
    return key;
}

int ScriptTimeLimit::configuredMilliseconds()
{
    bool number = false;
    const double seconds = QSettings().value(settingKey(), defaultSeconds).toDouble(&number);
    // Text that is not a number falls back to 30000 ms, while "0.5" gives 500.
    if (!number)
        return static_cast<int>(defaultSeconds * 1000);
    if (seconds <= 0)
        return 0;
    // A day at most: beyond that the limit is no limit, and the milliseconds still fit an int.
    return static_cast<int>(std::min(seconds, 86400.0) * 1000);
}

ScriptTimeLimit::ScriptTimeLimit(QJSEngine& engine, int milliseconds)
    : impl_(std::make_unique<Impl_>())
{
    impl_->milliseconds = milliseconds;
    if (milliseconds <= 0)
        return;
    impl_->limit.engine = &engine;
    impl_->limit.deadline = detail::Clock::now() + std::chrono::milliseconds(milliseconds);
    detail::watchdog().arm(&impl_->limit);
}

ScriptTimeLimit::~ScriptTimeLimit()
{
    if (impl_->milliseconds <= 0)
        return;
    // The engine stays interrupted until told otherwise, and after disarming nothing can set it
    // again for this limit.
    if (detail::watchdog().disarm(&impl_->limit))
        impl_->limit.engine->setInterrupted(false);
}

bool ScriptTimeLimit::expired() const
{
    return impl_->milliseconds > 0 && detail::watchdog().fired(&impl_->limit);
}

int ScriptTimeLimit::milliseconds() const
{
    return impl_->milliseconds;
}

QString ScriptTimeLimit::text() const
{
    return QStringLiteral("%1 s").arg(impl_->milliseconds / 1000.0);
}

} // namespace Qvx
