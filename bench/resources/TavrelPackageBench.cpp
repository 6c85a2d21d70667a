// Creating procedural package resources: 1,000 packages whose side files hold a current graph list, keywords
// and categories, against the same packages asked for under another file version (every side file stale,
// so each create extracts the package's XML). Opens of package files are counted through the archive: the
// current case must open none.
#include "archive/src/FileSystemArchive.h"
#include "resources/src/ResourceOwnership.h"
#include "resources/src/ResourceTavrelPackage.h"
#include "resources/src/ResourcesManager.h"
#include "resources/tests/TavrelTestSupport.h"

#include <QTemporaryDir>
#include <atomic>
#include <benchmark/benchmark.h>
#include <string>

namespace {

using namespace Qvx;

constexpr int kPackages = 1000;

// A folder archive that counts the package files it opens (side files are not counted).
class CountingArchive : public FileSystemArchive
{
public:
    using FileSystemArchive::FileSystemArchive;
    mutable std::atomic<int> packageOpens { 0 };

protected:
    QIODevice* open_(const QUrl& url, QIODevice::OpenMode mode) const override
    {
        const QString path = url.path();
        if (path.endsWith(QLatin1String(".tvar")) && !path.contains(QLatin1String(".qvx_meta")))
            ++packageOpens;
        return FileSystemArchive::open_(url, mode);
    }
};

// Two graphs with an image output each, and a 64-KiB graph file standing for the compiled data.
QByteArray packageBytes()
{
    using namespace Qvx::ResourcesTest;
    const std::string xml = descriptionXml({ { "pkg://wood", "wood", "Nature", "a;b", true, { "$time" } },
        { "pkg://stone", "stone", "Nature", "a;b", true, { "$time" } } });
    std::string graph(65536, '\0');
    for (std::size_t i = 0; i < graph.size(); ++i)
        graph[i] = char((i * 2654435761u) >> 13);
    return sevenZip({ { "assemblies/content/p.xml", xml }, { "assemblies/graph.tvg", graph } });
}

struct Packages
{
    Packages()
    {
        archive = std::make_unique<CountingArchive>(QUrl::fromLocalFile(dir.path()), AbstractArchive::ReadWrite);
        archive->mount();
        context = registry.createContext(QStringLiteral("bench"), archive.get());
        const QByteArray bytes = packageBytes();
        for (int i = 0; i < kPackages; ++i) {
            QFile file(dir.filePath(fileName(i)));
            file.open(QIODevice::WriteOnly);
            file.write(bytes);
            file.close();
            // The first create writes the graph list, keywords and categories; saving makes them current.
            Owner<ResourceTavrelPackage> package = create(i, "v1");
            if (package)
                package->saveMetaData();
        }
    }
    static QString fileName(int i) { return QStringLiteral("p%1.tvar").arg(i); }
    Owner<ResourceTavrelPackage> create(int i, const QByteArray& version)
    {
        return ResourceTavrelPackage::create(
            QStringLiteral("p%1").arg(i), QUrl(QLatin1Char('/') + fileName(i)), context, version);
    }

    QTemporaryDir dir;
    ResourcesManager_ registry;
    std::unique_ptr<CountingArchive> archive;
    ResourceContext* context = nullptr;
};

Packages& packages()
{
    static Packages instance;
    return instance;
}

void createAll(benchmark::State& state, const QByteArray& version)
{
    Packages& p = packages();
    const int before = p.archive->packageOpens.load();
    int invalid = 0;
    for (auto _ : state) {
        for (int i = 0; i < kPackages; ++i) {
            Owner<ResourceTavrelPackage> package = p.create(i, version);
            invalid += package ? 0 : 1;
        }
    }
    if (invalid)
        state.SkipWithError("a package was not valid");
    state.counters["package_file_opens_per_1000"]
        = benchmark::Counter(double(p.archive->packageOpens.load() - before) / double(state.iterations()));
}

void BM_CreatePackagesWithCurrentSideFiles(benchmark::State& state)
{
    createAll(state, "v1");
}

void BM_CreatePackagesWithStaleSideFiles(benchmark::State& state)
{
    createAll(state, "v2");
}

BENCHMARK(BM_CreatePackagesWithCurrentSideFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreatePackagesWithStaleSideFiles)->Unit(benchmark::kMillisecond);

} // namespace
