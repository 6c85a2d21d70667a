#include "shelfagent/src/ResourcesCrawler.h"

#include "log/src/LogManager.h"
#include "resources/src/ResourceMetaData.h"
#include "shaders/src/ResourceShader.h"
#include "shelfagent/src/CrawlResultQueue.h"
#include "shelfagent/src/CrawlStatistics.h"
#include "shelfagent/src/ShelfConstants.h"
#include "shelfagent/src/ShelfCrawlSupport.h"
#include "shelfagent/src/StandardFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <vector>

namespace Qvx {

ResourcesCrawler::ResourcesCrawler(
    ResourceContext* context, const QString& rootPath, std::shared_ptr<CrawlResultQueue> queue)
    : context_(context)
    , rootPath_(rootPath)
    , queue_(std::move(queue))
{
    seen_.reserve(8);
}

ResourcesCrawler::~ResourcesCrawler()
{
    stop();
    waitUntilIdle();
}

void ResourcesCrawler::stop()
{
    enabled_ = false;
    stopRequested_ = true;
}

bool ResourcesCrawler::markSeen(const QString& path)
{
    std::lock_guard<std::mutex> locker(seenMutex_);
    if (seen_.contains(path))
        return false;
    seen_.insert(path);
    return true;
}

bool ResourcesCrawler::isRunning() const
{
    return running_;
}

bool ResourcesCrawler::isEnabled() const
{
    return enabled_;
}

void ResourcesCrawler::waitUntilIdle()
{
    std::unique_lock<std::mutex> locker(crawlEndMutex_);
    crawlEnd_.wait(locker, [this] { return !running_; });
}

void ResourcesCrawler::startCrawl()
{
    {
        std::lock_guard<std::mutex> locker(crawlEndMutex_);
        if (!enabled_)
            return;
        running_ = true;
    }
    QElapsedTimer clock;
    clock.start();
    logDebugInfo(ShelfConstants::kShelfAgentLog) << "Resources crawling started for: " << rootPath_;
    createStandardFolders(rootPath_);
    {
        CrawlStatistics statistics;
        crawlFolder(rootPath_, statistics);
        if (stopRequested_) {
            stopRequested_ = false;
            logDebugInfo(ShelfConstants::kShelfAgentLog)
                << "Resources crawling stopped after:" << clock.elapsed() << "ms for: " << rootPath_;
        } else {
            logDebugInfo(ShelfConstants::kShelfAgentLog)
                << "Resources crawling duration:" << clock.elapsed() << "ms for: " << rootPath_;
        }
        statistics.report();
    }
    std::lock_guard<std::mutex> locker(crawlEndMutex_);
    running_ = false;
    crawlEnd_.notify_all();
}

void ResourcesCrawler::crawlFolder(const QString& folder, CrawlStatistics& statistics)
{
    const QDir dir(folder);
    if (!dir.exists())
        return;
    const QString relativeFolder = folder.mid(rootPath_.size());
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted)) {
        if (stopRequested_)
            return;
        if (name.startsWith(QLatin1Char('.')))
            continue;
        const QString path = folder + QLatin1Char('/') + name;
        if (name == QLatin1String("mdl"))
            ResourceShader::addMdlFolder(path);
        else if (name == QLatin1String("custom-ui"))
            ResourceShader::addCustomUiFolder(path);
        else
            crawlFolder(path, statistics);
    }
    std::vector<CrawlResult> batch;
    QThread* mainThread = QCoreApplication::instance() ? QCoreApplication::instance()->thread() : nullptr;
    for (const QString& name : dir.entryList(QDir::Files, QDir::Unsorted)) {
        if (stopRequested_)
            break;
        if (name.startsWith(QLatin1Char('.')))
            continue;
        const QString path = folder + QLatin1Char('/') + name;
        if (!markSeen(path))
            continue;
        bool found = false;
        const int usage = usageFromFolder(path, rootPath_, found);
        if (!found)
            continue;
        std::unique_ptr<AbstractResource> resource = loadResourceFile(path, context_, &statistics);
        if (!resource)
            continue;
        setRelativeShelfPath(resource.get(), relativeFolder);
        if (mainThread)
            resource->moveToThread(mainThread);
        batch.push_back({ std::move(resource), usage });
    }
    if (batch.empty())
        return;
    std::lock_guard<std::mutex> locker(queue_->mutex);
    for (CrawlResult& result : batch)
        queue_->results.push_back(std::move(result));
    queue_->empty = false;
}

} // namespace Qvx
