// The resource lists' hot paths.
//
// 20,000 shelf resources in the shared database and 10 list models over them (5 of them with a name filter,
// so 15 live queries):
//
//   BM_Registration       one resource registered until every model has reported its row (rowsInserted),
//                         timed alone; the resource leaves again untimed. "floor_us" is, in the same run,
//                         10 inserts into sorted vectors of 20,000 pointers at the rows the models reported
//                         plus 10 bare beginInsertRows/endInsertRows on plain list models: what any list
//                         following one insertion must pay.            aim: <= 50 us and ratio <= 3
//   BM_ComposeIcon        a 64 × 64 icon with its badge, from a 64 × 64 preview.        aim: <= 0.3 ms
#include "resources/src/AbstractResource.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceOwnership.h"
#include "resources/src/ResourcesManager.h"
#include "resourcesdb/src/SharedDatabase.h"
#include "resourcesdb/tests/ResourcesDbTestSupport.h"
#include "resourcesview/src/ResourceListModel.h"
#include "resourcesview/src/ResourcesIcons.h"
#include "resourcesview/src/ResourcesViewResources.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QStringListModel>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <random>

namespace {

using namespace Qvx;
using Clock = std::chrono::steady_clock;

constexpr int kResources = 20000;
constexpr int kModels = 10;

// A list model with nothing but its row count, for the floor.
class BareModel : public QAbstractListModel
{
public:
    int rowCount(const QModelIndex&) const override { return rows; }
    QVariant data(const QModelIndex&, int) const override { return QVariant(); }
    void insertOne(int row)
    {
        beginInsertRows(QModelIndex(), row, row);
        ++rows;
        endInsertRows();
    }
    int rows = kResources;
};

struct World
{
    World()
    {
        manager = std::make_unique<ResourcesManager_>();
        std::mt19937 random(138);
        const QStringList words = { "wood", "stone", "metal", "rust", "oak", "brick", "moss", "sand", "iron", "paint",
            "worn", "dark", "light", "old", "new", "rough" };
        const int usages[] = { AbstractResource::TEXTURE, AbstractResource::MASK, AbstractResource::MATERIAL,
            AbstractResource::FILTER, AbstractResource::ENVIRONMENT };
        ResourceContext* shelves[]
            = { manager->createContext("shelf", nullptr, 1), manager->createContext("project1", nullptr, 1) };
        const auto word = [&] { return words[int(random() % uint32_t(words.size()))]; };
        for (int i = 0; i < kResources; ++i) {
            auto* resource = new ResourcesDBTest::FakeResource(
                QStringLiteral("%1 %2 %3").arg(word(), word()).arg(i), shelves[random() % 2]);
            resource->setUsage(AbstractResource::Usages(usages[random() % 5]));
            resource->setMetaData(MetaDataKeys::relativeShelfPath(), word());
            owners.push_back(ownResource<AbstractResource>(resource));
        }
        shelf = shelves[0];
        const QStringList bases = { "", "u:texture=", "s:shelf=", "u:texture=,alpha=", "p:/shelf/oak/^" };
        for (int i = 0; i < kModels; ++i) {
            auto model = std::make_unique<ResourceListModel>(nullptr, bases[i % 5]);
            if (i >= 5)
                model->setNameFilter(QStringLiteral("wood"));
            model->rowCount();
            QObject::connect(model.get(), &QAbstractItemModel::rowsInserted,
                [this](const QModelIndex&, int first, int) { reported.push_back(first); });
            models.push_back(std::move(model));
            bare.push_back(std::make_unique<BareModel>());
        }
        // The floor's sorted vectors: even numbers, so that an odd key lands at any chosen row.
        for (int i = 0; i < kModels; ++i) {
            std::vector<int> values(kResources);
            for (int v = 0; v < kResources; ++v)
                values[size_t(v)] = 2 * v;
            vectors.push_back(std::move(values));
        }
    }

    std::unique_ptr<ResourcesManager_> manager;
    std::vector<Owner<AbstractResource>> owners;
    ResourceContext* shelf = nullptr;
    std::vector<std::unique_ptr<ResourceListModel>> models;
    std::vector<std::unique_ptr<BareModel>> bare;
    std::vector<std::vector<int>> vectors;
    std::vector<int> reported;
};

World& world()
{
    static World instance;
    return instance;
}

void BM_Registration(benchmark::State& state)
{
    World& w = world();
    double registrationSeconds = 0;
    double floorSeconds = 0;
    size_t rowsReported = 0;
    int round = 0;
    for (auto _ : state) {
        // A texture named to land in every model, in the middle of the shelf's order.
        auto* resource = new ResourcesDBTest::FakeResource(QStringLiteral("moss wood %1").arg(round++), w.shelf);
        resource->setUsage(AbstractResource::TEXTURE);
        resource->setMetaData(MetaDataKeys::relativeShelfPath(), QStringLiteral("oak/deep"));
        w.reported.clear();
        const auto start = Clock::now();
        Owner<AbstractResource> owner = ownResource<AbstractResource>(resource);
        const auto registered = Clock::now();
        rowsReported += w.reported.size();

        // The floor at the same rows.
        const std::vector<int> rows = w.reported;
        const auto floorStart = Clock::now();
        for (size_t i = 0; i < rows.size() && i < w.vectors.size(); ++i) {
            std::vector<int>& vector = w.vectors[i];
            const int key = 2 * rows[i] - 1;
            vector.insert(std::lower_bound(vector.begin(), vector.end(), key), key);
            w.bare[i]->insertOne(rows[i]);
        }
        const auto floorEnd = Clock::now();
        for (size_t i = 0; i < rows.size() && i < w.vectors.size(); ++i) {
            w.vectors[i].erase(w.vectors[i].begin() + rows[i]);
            --w.bare[i]->rows;
        }
        // The resource leaves, untimed.
        owner = Owner<AbstractResource>();
        registrationSeconds += std::chrono::duration<double>(registered - start).count();
        floorSeconds += std::chrono::duration<double>(floorEnd - floorStart).count();
    }
    const double n = double(state.iterations());
    state.counters["registration_us"] = registrationSeconds / n * 1e6;
    state.counters["floor_us"] = floorSeconds / n * 1e6;
    state.counters["ratio"] = registrationSeconds / floorSeconds;
    state.counters["rows_reported"] = double(rowsReported) / n;
}
BENCHMARK(BM_Registration)->Unit(benchmark::kMicrosecond);

void BM_ComposeIcon(benchmark::State& state)
{
    initResourcesViewResources();
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::darkCyan);
    const QIcon preview(pixmap);
    const QIcon badge(QStringLiteral(":/resourcesview/images/icon_dynamic_stroke.svg"));
    for (auto _ : state) {
        const QIcon icon = ResourcesIcons::composeIcon(preview, QSize(64, 64), badge);
        benchmark::DoNotOptimize(icon.cacheKey());
    }
}
BENCHMARK(BM_ComposeIcon)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
