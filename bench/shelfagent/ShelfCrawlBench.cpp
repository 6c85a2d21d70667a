// What a shelf costs the application while it fills the library, in one run:
//
//   BM_RegisterTwoThousand   2,000 64 x 64 PNGs in "textures", crawled on a crawl thread and registered by the
//                            33 ms poll with the resources database live. "floor_ms" = ceil(2000 / 8) x 33 ms,
//                            the least the poll's rate allows; "ratio" = elapsed / floor.          aim: <= 1.1
//   BM_TickDrain             one tick's drain of 8 crawled images into the shelf (adoption, registration,
//                            the container, the database's queued indexing) against 8 bare
//                            ResourcesContainer::addResource calls of the same kind of images, database live.
//                            "ratio" = drain / bare.                                              aim: <= 1.5
//   BM_UnchangedRecrawl      a crawl of 20,000 files already seen against a bare QDirIterator walk of the
//                            same tree with the same filters (directories and files, no dot entries).
//                            "ratio" = crawl / walk.                                              aim: <= 1.2
#include "archive/src/FileSystemArchive.h"
#include "resources/src/ResourcesContainer.h"
#include "resources/src/ResourcesManager.h"
#include "resourcesdb/src/Database.h"
#include "shelfagent/src/CrawlResultQueue.h"
#include "shelfagent/src/ResourcesCrawler.h"
#include "shelfagent/src/ShelfCrawlSupport.h"
#include "shelfagent/src/ShelfStorage.h"
#include "shelfagent/src/Shelves.h"
#include "shelfagent/src/StandardFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <memory>

namespace {

using namespace Qvx;
using Clock = std::chrono::steady_clock;

// Writes t0.png to t(count-1).png, each with its own fill: red and green hold seed + i in base
// 256. With seed 5000 and i = 0 that is 136 and 19, since 19 x 256 + 136 = 5000. Images from two
// calls differ in fill as long as their seed + i ranges don't overlap below 65536.
void writePngs(const QString& folder, int count, int size, int seed)
{
    QDir().mkpath(folder);
    for (int i = 0; i < count; ++i) {
        QImage image(size, size, QImage::Format_RGBA8888);
        image.fill(QColor((seed + i) % 256, ((seed + i) / 256) % 256, (i * 7) % 256, 255));
        image.setPixel(0, 0, qRgba(i % 251, seed % 251, 3, 255));
        image.save(QStringLiteral("%1/t%2.png").arg(folder).arg(i), "PNG");
    }
}

// Silences the crawl's lines: they go through Qt's handler.
void quiet(QtMsgType, const QMessageLogContext&, const QString&) { }

// The double representation keeps fractions of a microsecond, so summing many short spans loses
// nothing to truncation.
double micros(Clock::duration d)
{
    return std::chrono::duration<double, std::micro>(d).count();
}

// The crawl works on its own thread while this thread's event loop drives the poll, so the loop
// below must keep processing events for files to be registered.
void BM_RegisterTwoThousand(benchmark::State& state)
{
    constexpr int kFiles = 2000;
    QTemporaryDir dir;
    writePngs(dir.filePath(QStringLiteral("lib/textures")), kFiles, 64, 1);
    for (auto _ : state) {
        // Declared before the database and therefore destroyed after it.
        auto manager = std::make_unique<ResourcesManager_>();
        ResourcesDB::Database database({});
        QThread thread;
        thread.start();
        Shelves* shelves = Shelves::instance();
        // Set before the shelf is added and its crawl started, with the thread already running.
        shelves->setCrawlThread(&thread);
        shelves->addShelf(
            FromSettings, std::nullopt, false, QDir(dir.filePath(QStringLiteral("lib"))), QStringLiteral("lib"));
        ShelfStorage* storage = shelves->findStorage(QStringLiteral("lib"));
        QElapsedTimer elapsed;
        // Started after the shelf exists, so elapsed_ms covers the crawl and the polling but not
        // the setup.
        elapsed.start();
        shelves->startCrawl(*storage);
        // WaitForMoreEvents sleeps until an event arrives instead of spinning, which leaves the
        // processor to the crawl thread between ticks.
        while (shelves->isPolling())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // Read before the final processEvents, so that call doesn't count against the ratio.
        const double ms = double(elapsed.nsecsElapsed()) / 1e6;
        // Delivers what is still queued, such as the database's indexing; the size check below
        // could otherwise run too early.
        QCoreApplication::processEvents();
        if (database.size() != kFiles || storage->container().size() != kFiles)
            state.SkipWithError("not every file was registered");
        // 2000 / 8 gives 250 ticks, and 250 x 33 ms is 8250 ms.
        const double floor = std::ceil(kFiles / 8.0) * 33.0;
        state.counters["elapsed_ms"] = ms;
        state.counters["floor_ms"] = floor;
        state.counters["ratio"] = ms / floor;
        // The Shelves instance isn't owned here, so it has to let go of the shelf and of the local
        // thread before they disappear. The thread must also have finished before its QThread is
        // destroyed, hence quit and then wait.
        shelves->clear();
        shelves->setCrawlThread(nullptr);
        thread.quit();
        thread.wait();
    }
}
// The framework's own time includes the setup and teardown inside the loop; the counters hold the
// narrower figures.
BENCHMARK(BM_RegisterTwoThousand)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_TickDrain(benchmark::State& state)
{
    // Must not be lower than the Iterations count at the registration: each iteration uses up the
    // next 8 files of both folders. Batch 0 takes t0 to t7, and batch 99 takes t792 to t799, the
    // last of the 800.
    constexpr int kBatches = 100;
    QTemporaryDir dir;
    const QString crawled = dir.filePath(QStringLiteral("lib/textures"));
    const QString bare = dir.filePath(QStringLiteral("bare/textures"));
    writePngs(crawled, kBatches * 8, 16, 3);
    // The seeds give fills 3 to 802 in one folder and 5000 to 5799 in the other, so no image
    // appears in both.
    writePngs(bare, kBatches * 8, 16, 5000);
    auto manager = std::make_unique<ResourcesManager_>();
    ResourcesDB::Database database({});
    Shelves* shelves = Shelves::instance();
    shelves->addShelf(
        FromSettings, std::nullopt, false, QDir(dir.filePath(QStringLiteral("lib"))), QStringLiteral("lib"));
    ShelfStorage* storage = shelves->findStorage(QStringLiteral("lib"));
    FileSystemArchive bareArchive(
        QUrl::fromLocalFile(dir.filePath(QStringLiteral("bare"))), AbstractArchive::ReadWriteSuspended);
    bareArchive.mount();
    // Holds a pointer to bareArchive, which is declared earlier and so outlives it.
    ResourcesContainer plain(QStringLiteral("bare"), 1, &bareArchive);
    int batch = 0;
    double drainUs = 0;
    double bareUs = 0;
    for (auto _ : state) {
        // Decoding the files and filling the queue stand in for the crawl's work and are kept out
        // of both measurements.
        state.PauseTiming();
        {
            // The inner block releases the lock before the drain, which runs on this same thread;
            // a std::mutex can't be locked twice by one thread.
            std::lock_guard<std::mutex> locker(storage->resultQueue().mutex);
            for (int i = 0; i < 8; ++i) {
                const QString file = QStringLiteral("%1/t%2.png").arg(crawled).arg(batch * 8 + i);
                // As the crawl hands them over: made, with their relative shelf path (which reads their store).
                std::unique_ptr<AbstractResource> resource = loadResourceFile(file, storage->rootContext(), nullptr);
                setRelativeShelfPath(resource.get(), QStringLiteral("/textures"));
                storage->resultQueue().results.push_back({ std::move(resource), AbstractResource::TEXTURE });
            }
            // The flag is separate from the results vector and has to be changed by hand, under
            // the same lock.
            storage->resultQueue().empty = false;
        }
        std::vector<std::unique_ptr<AbstractResource>> images;
        for (int i = 0; i < 8; ++i) {
            // Loaded ahead like the crawled images, so the bare side also times only the adding.
            images.push_back(loadResourceFile(
                QStringLiteral("%1/t%2.png").arg(bare).arg(batch * 8 + i), plain.rootContext(), nullptr));
            images.back()->setUsage(AbstractResource::TEXTURE);
        }
        ++batch;
        state.ResumeTiming();
        const auto start = Clock::now();
        Shelves::drainCrawlResults(*storage, 8);
        // Runs the indexing queued by the drain inside its own span; left pending, it would be
        // charged to the bare side.
        QCoreApplication::processEvents();
        const auto middle = Clock::now();
        for (std::unique_ptr<AbstractResource>& image : images)
            plain.addResource(Owner<AbstractResource>(image.release()));
        QCoreApplication::processEvents();
        const auto end = Clock::now();
        drainUs += micros(middle - start);
        bareUs += micros(end - middle);
    }
    const double n = double(state.iterations());
    state.counters["drain_us"] = drainUs / n;
    state.counters["bare_us"] = bareUs / n;
    state.counters["ratio"] = drainUs / bareUs;
    // Drops the shelf while the database, the manager and the temporary folder it was used with
    // still exist.
    shelves->clear();
}
BENCHMARK(BM_TickDrain)->Iterations(100)->Unit(benchmark::kMicrosecond);

void BM_UnchangedRecrawl(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("big"));
    createStandardFolders(root);
    for (int f = 0; f < 20; ++f) {
        const QString folder = QStringLiteral("%1/textures/set%2").arg(root).arg(f);
        QDir().mkpath(folder);
        // Empty files are enough: 20 folders of 1000 make the 20,000 entries.
        for (int i = 0; i < 1000; ++i)
            QFile(QStringLiteral("%1/f%2.dat").arg(folder).arg(i)).open(QIODevice::WriteOnly);
    }
    auto manager = std::make_unique<ResourcesManager_>();
    auto queue = std::make_shared<CrawlResultQueue>();
    FileSystemArchive archive(QUrl::fromLocalFile(root), AbstractArchive::ReadWriteSuspended);
    archive.mount();
    ResourcesContainer container(QStringLiteral("big"), 1, &archive);
    ResourcesCrawler crawler(container.rootContext(), root, queue);
    // An untimed first crawl lets this crawler see every file, so the timed crawls meet an
    // unchanged tree.
    crawler.startCrawl();
    double crawlUs = 0;
    double walkUs = 0;
    int64_t walked = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        crawler.startCrawl();
        const auto middle = Clock::now();
        QDirIterator it(root, QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        int64_t count = 0;
        while (it.hasNext()) {
            const QString path = it.next();
            // NoDotAndDotDot drops only "." and ".."; this test leaves out other names that begin
            // with a dot.
            if (!it.fileName().startsWith(QLatin1Char('.')))
                ++count;
        }
        const auto end = Clock::now();
        benchmark::DoNotOptimize(count);
        // Counts directories too, so "entries" comes out above 20,000: the 20 set folders and
        // textures add at least 21.
        walked = count;
        crawlUs += micros(middle - start);
        walkUs += micros(end - middle);
    }
    const double n = double(state.iterations());
    state.counters["entries"] = double(walked);
    state.counters["crawl_ms"] = crawlUs / n / 1000.0;
    state.counters["walk_ms"] = walkUs / n / 1000.0;
    state.counters["ratio"] = crawlUs / walkUs;
}
BENCHMARK(BM_UnchangedRecrawl)->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Needed before the benchmarks run, since they process events and depend on timers and queued
    // calls.
    QCoreApplication app(argc, argv);
    // Also hides Qt's own warnings; SkipWithError messages still appear, as they don't go through
    // Qt.
    qInstallMessageHandler(&quiet);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
