#pragma once

// The one compression service of a pool: slots pushed from any thread are compressed by up to `maxRuns`
// concurrent runs of this same runnable on a thread pool (half its threads, at least two). A tile keeps its
// compressed form only when LZ4 fits it in half its bytes or fewer; every slot ends done, compressed or not.
//
// Threads: enqueue from any thread; run on the thread pool's threads only. The queue and the run count are
// lock-free; a run that retires looks at the queue once more, so a slot pushed as the last run leaves is still
// taken. Destruction waits for the runs started so far to end.
#include <QRunnable>
#include <atomic>
#include <boost/lockfree/queue.hpp>
#include <condition_variable>
#include <cstdint>
#include <mutex>

class QThreadPool;

namespace Qvx::SVT {

struct SVTCompressionSlot;

class alignas(64) SVTCompressionJob : public QRunnable
{
public:
    // The global thread pool when none is given.
    explicit SVTCompressionJob(QThreadPool* threadPool = nullptr);
    ~SVTCompressionJob() override;
    SVTCompressionJob(const SVTCompressionJob&) = delete;
    SVTCompressionJob& operator=(const SVTCompressionJob&) = delete;

    static uint32_t maxRunsFor(int maxThreadCount);
    uint32_t maxRuns() const { return maxRuns_; }
    uint32_t activeRuns() const { return activeRuns_.load(); }

    void enqueue(SVTCompressionSlot* slot);
    void run() override;

protected:
    // A run found the queue empty and is about to retire; tests hold runs here to widen that moment. A class
    // that overrides it lets its runs end before it is destroyed.
    virtual void retiring() { }

private:
    static void process(SVTCompressionSlot& slot);
    void startRun();

    QThreadPool* threadPool_;
    uint32_t maxRuns_;
    boost::lockfree::queue<SVTCompressionSlot*> queue_;
    std::atomic<uint32_t> activeRuns_ { 0 };
    // Runs handed to the thread pool and not yet returned, for the destructor.
    std::mutex runsMutex_;
    std::condition_variable runsEnded_;
    uint32_t startedRuns_ = 0;
};

} // namespace Qvx::SVT
