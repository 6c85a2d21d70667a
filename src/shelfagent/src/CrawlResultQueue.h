#pragma once

// What a shelf's crawler hands to the main thread: the resources it made, each with the usage of its folder.
// The crawler pushes one folder's results in one step under the mutex; the main thread pops under it; the poll
// reads `empty` without it. Shared by the storage and its crawler, so a crawler that outlives its storage on
// the crawl thread still holds a live queue.

#include "resources/src/AbstractResource.h"

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>

namespace Qvx {

struct CrawlResult
{
    std::unique_ptr<AbstractResource> resource;
    int usage = 0;
};

struct CrawlResultQueue
{
    std::mutex mutex;
    std::deque<CrawlResult> results;
    std::atomic<bool> empty { true };
};

} // namespace Qvx
