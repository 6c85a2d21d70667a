#pragma once

// The crawler of one shelf: walks the shelf folder on the "Resources crawling" thread, makes a resource of
// every new file of a standard folder and hands them to the main thread through the shelf's result queue. It
// remembers every file it handled, so a later crawl loads only new files.
//
// Threads: built on the main thread, then moved to the crawl thread; `startCrawl` runs there (queued calls
// only). `stop`, `markSeen`, `isRunning` and `waitUntilIdle` may be called from any thread. The seen mutex
// guards the seen set, the crawl-end mutex the start test, the running flag and the waits; never both at once.

#include <QObject>
#include <QSet>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace Qvx {

class CrawlStatistics;
class ResourceContext;
struct CrawlResultQueue;

class ResourcesCrawler : public QObject
{
    Q_OBJECT

public:
    ResourcesCrawler(ResourceContext* context, const QString& rootPath, std::shared_ptr<CrawlResultQueue> queue);
    // Stops and waits for a running crawl to end.
    ~ResourcesCrawler() override;

    // No crawl starts any more; a running one ends at its next check. Does not wait.
    void stop();
    // Inserts an absolute file path into the seen set; true when it was not there.
    bool markSeen(const QString& path);
    bool isRunning() const;
    bool isEnabled() const;
    // Returns once no crawl runs.
    void waitUntilIdle();

public slots:
    void startCrawl();

private:
    void crawlFolder(const QString& folder, CrawlStatistics& statistics);

    ResourceContext* const context_;
    const QString rootPath_;
    std::mutex seenMutex_;
    QSet<QString> seen_;
    std::atomic<bool> stopRequested_ { false };
    std::atomic<bool> running_ { false };
    std::atomic<bool> enabled_ { true };
    const std::shared_ptr<CrawlResultQueue> queue_;
    std::mutex crawlEndMutex_;
    std::condition_variable crawlEnd_;
};

} // namespace Qvx
