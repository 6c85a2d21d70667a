/*
 * Walks a shelf folder depth first and turns its new files into resources, which reach the shared
 * result queue one folder at a time. `startCrawl` makes one whole pass on the thread it is called
 * on; `crawlFolder` recurses into subfolders before it loads the files of the folder itself. The
 * seen set outlives a crawl and decides which files are new. `stop` raises a flag that the walk
 * polls, and `waitUntilIdle` sleeps until `startCrawl` clears the running flag.
 */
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
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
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
    // `enabled_` must fall first. In the reverse order a stopped crawl could reset
    // `stopRequested_` and a queued one start before `enabled_` changed, and that one would run to
    // its end.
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
        // Test and flag change are one step under the lock. Otherwise a waiter could find
        // `running_` still false and return just before the crawl begins.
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
    if (!QFileInfo(folder).isDir())
        return;
    // For the root "/shelf", the folder "/shelf/brushes/soft" gives "/brushes/soft"; the root
    // itself gives an empty text.
    const QString relativeFolder = folder.mid(rootPath_.size());
    // One pass over the folder lists both kinds of entries; hidden ones are not listed.
    QStringList folders;
    QStringList files;
    for (QDirIterator it(folder, QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot); it.hasNext();) {
        it.next();
        const QString name = it.fileName();
        // A leading dot does not hide an entry on Windows, so the name is tested too. This also
        // keeps the agent's trash folders out.
        if (name.startsWith(QLatin1Char('.')))
            continue;
        if (it.fileInfo().isDir())
            folders.append(name);
        else
            files.append(it.filePath());
    }
    for (const QString& name : folders) {
        if (stopRequested_)
            return;
        const QString path = folder + QLatin1Char('/') + name;
        if (name == QLatin1String("mdl"))
            ResourceShader::addMdlFolder(path);
        else if (name == QLatin1String("custom-ui"))
            ResourceShader::addCustomUiFolder(path);
        else
            crawlFolder(path, statistics);
    }
    // The files not seen before, marked seen under one hold of the seen lock: a re-crawl costs one lookup each.
    QStringList fresh;
    {
        std::lock_guard<std::mutex> locker(seenMutex_);
        for (const QString& path : files) {
            // The growth of the set tells whether the path was new, without a second lookup.
            const int before = seen_.size();
            seen_.insert(path);
            if (seen_.size() != before)
                fresh.append(path);
        }
    }
    std::vector<CrawlResult> batch;
    QThread* mainThread = QCoreApplication::instance() ? QCoreApplication::instance()->thread() : nullptr;
    for (int i = 0; i < fresh.size(); ++i) {
        const QString& path = fresh[i];
        if (stopRequested_) {
            // Not handled: a later crawl tries them.
            std::lock_guard<std::mutex> locker(seenMutex_);
            for (int j = i; j < fresh.size(); ++j)
                seen_.remove(fresh[j]);
            break;
        }
        bool found = false;
        const int usage = usageFromFolder(path, rootPath_, found);
        // Skipped files stay marked as seen, as do those that give no resource, so later crawls
        // pass over them.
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
    // Also reached after a stop: the files loaded before it stay in the seen set, so their
    // resources must be queued now or no later crawl would bring them.
    if (batch.empty())
        return;
    std::lock_guard<std::mutex> locker(queue_->mutex);
    for (CrawlResult& result : batch)
        queue_->results.push_back(std::move(result));
    queue_->empty = false;
}

} // namespace Qvx
