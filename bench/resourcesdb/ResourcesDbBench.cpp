// The resources database against SQL doing the same search, in the same run.
//
// 10,000 resources of seven tags each (usage and kind keywords, name, location, shelf path, two keywords),
// loaded into the database and into an in-memory SQLite (Qt's QSQLITE driver) whose tags are indexed on
// kind and value COLLATE NOCASE. "u:texture= wood!" is
//
//   BM_FreshSelection     a new selection, materialised: the cost of opening a filtered list.
//                         "sql_us" is the same filter as one SQL query, rows fetched, in the same iteration;
//                         "ratio" = selection / SQL.                                      aim: ratio <= 1.5
//   BM_RegistrationUpkeep/30 with 30 live selections, one resource leaving and coming back (two registrations'
//                         worth of upkeep, reported whole, averaged over bursts of 64): what keeps every list
//                         current. "ratio" = upkeep /
//                         re-running the SQL query, which a database without live selections must do for
//                         each list.                                  aim: <= 50 us and ratio <= 0.05
#include "resources/src/AbstractResource.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceMetaData.h"
#include "resources/src/ResourceOwnership.h"
#include "resources/src/ResourcesManager.h"
#include "resourcesdb/src/Database.h"
#include "resourcesdb/src/Query.h"
#include "resourcesdb/tests/ResourcesDbTestSupport.h"

#include <QCoreApplication>
#include <QReadWriteLock>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <random>

namespace {

using namespace Qvx;
using Clock = std::chrono::steady_clock;

constexpr int kResources = 10000;
const char* const kQuery = "u:texture= wood!";

// One registry, database and SQL copy for the whole run.
struct World
{
    World()
    {
        manager = std::make_unique<ResourcesManager_>();
        std::mt19937 random(7);
        const QStringList words = { "wood", "stone", "metal", "rust", "oak", "brick", "moss", "sand", "iron", "paint",
            "worn", "dark", "light", "old", "new", "rough" };
        const int usages[] = { AbstractResource::TEXTURE, AbstractResource::MASK, AbstractResource::MATERIAL,
            AbstractResource::FILTER, AbstractResource::ENVIRONMENT };
        ResourceContext* shelves[] = { manager->createContext("shelf", nullptr),
            manager->createContext("project1", nullptr), manager->createContext("session", nullptr) };
        const auto word = [&] { return words[int(random() % uint32_t(words.size()))]; };
        for (int i = 0; i < kResources; ++i) {
            auto* resource = new ResourcesDBTest::FakeResource(
                QStringLiteral("%1 %2 %3").arg(word(), word()).arg(i), shelves[random() % 3]);
            resource->setUsage(AbstractResource::Usages(usages[random() % 5]));
            resource->setMetaData(MetaDataKeys::relativeShelfPath(), word());
            resource->setMetaData(MetaDataKeys::resourceKeywords(), QStringList({ word(), word() }));
            owners.push_back(ownResource<AbstractResource>(resource));
        }
        database = std::make_unique<ResourcesDB::Database>(nullptr);

        sql = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
        sql.setDatabaseName(QStringLiteral(":memory:"));
        sql.open();
        QSqlQuery create(sql);
        create.exec("CREATE TABLE records (id INTEGER PRIMARY KEY, label TEXT NOT NULL)");
        create.exec("CREATE TABLE tags (record INTEGER NOT NULL, kind TEXT NOT NULL, value TEXT NOT NULL)");
        create.exec("CREATE INDEX tags_kind_value ON tags (kind, value COLLATE NOCASE)");
        create.exec("CREATE INDEX tags_record ON tags (record)");
        sql.transaction();
        QSqlQuery insertRecord(sql);
        insertRecord.prepare("INSERT INTO records (id, label) VALUES (?, ?)");
        QSqlQuery insertTag(sql);
        insertTag.prepare("INSERT INTO tags (record, kind, value) VALUES (?, ?, ?)");
        int id = 0;
        tagCount = 0;
        for (auto& owner : owners) {
            const ResourcesDB::Record record(*owner.get());
            insertRecord.addBindValue(id);
            insertRecord.addBindValue(record.label);
            insertRecord.exec();
            for (const ResourcesDB::Tag& tag : record.tags) {
                insertTag.addBindValue(id);
                insertTag.addBindValue(QString(QChar::fromLatin1(tag.kind)));
                insertTag.addBindValue(tag.value);
                insertTag.exec();
                ++tagCount;
            }
            ++id;
        }
        sql.commit();
    }

    // The filter as one SQL query, every row fetched.
    int runSql()
    {
        QSqlQuery query(sql);
        query.prepare("SELECT label FROM records r WHERE "
                      "EXISTS (SELECT 1 FROM tags t WHERE t.record = r.id AND t.kind = 'u' AND "
                      "t.value = ? COLLATE NOCASE) AND "
                      "EXISTS (SELECT 1 FROM tags t WHERE t.record = r.id AND t.value LIKE ?) "
                      "ORDER BY label COLLATE NOCASE");
        query.addBindValue(QStringLiteral("texture"));
        query.addBindValue(QStringLiteral("%wood%"));
        query.exec();
        int rows = 0;
        while (query.next()) {
            benchmark::DoNotOptimize(query.value(0).toString());
            ++rows;
        }
        return rows;
    }

    std::unique_ptr<ResourcesManager_> manager;
    std::vector<Owner<AbstractResource>> owners;
    std::unique_ptr<ResourcesDB::Database> database;
    QSqlDatabase sql;
    int tagCount = 0;
};

World& world()
{
    static World instance;
    return instance;
}

void BM_FreshSelection(benchmark::State& state)
{
    World& w = world();
    const ResourcesDB::RecordPredicate predicate = ResourcesDB::predicateFromQuery(QString::fromLatin1(kQuery));
    double selectionSeconds = 0;
    double sqlSeconds = 0;
    size_t rows = 0;
    int sqlRows = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        {
            ResourcesDB::Selection selection = w.database->select(0, predicate);
            selection.materialize();
            rows = selection.results->size();
            benchmark::DoNotOptimize(selection.results->begin());
        }
        const auto middle = Clock::now();
        sqlRows = w.runSql();
        const auto end = Clock::now();
        selectionSeconds += std::chrono::duration<double>(middle - start).count();
        sqlSeconds += std::chrono::duration<double>(end - middle).count();
    }
    const double n = double(state.iterations());
    state.counters["selection_us"] = selectionSeconds / n * 1e6;
    state.counters["sql_us"] = sqlSeconds / n * 1e6;
    state.counters["ratio"] = selectionSeconds / sqlSeconds;
    state.counters["rows"] = double(rows);
    state.counters["sql_rows"] = sqlRows;
    state.counters["tags_per_record"] = double(w.tagCount) / kResources;
}
BENCHMARK(BM_FreshSelection)->Unit(benchmark::kMicrosecond);

void BM_RegistrationUpkeep(benchmark::State& state)
{
    World& w = world();
    const QStringList queries = { "u:texture= wood!", "", "u:texture=", "u:alpha=", "wood", "stone!",
        "s:shelf=", "s:project=", "p:/shelf/oak/=", "t:metal=", "n:^dark#", "-rust!",
        "u:basematerial=,filter=", "oak moss", "n:brick^", "t:sand,iron", "p:/session/^", "u:environment= light",
        "worn!", "n:new", "u:texture= -old!", "rough", "t:paint=", "s:session= u:alpha=", "n:9$",
        "moss! u:texture=", "p:stone", "c:x", "u:-texture=", "oak,iron" };
    std::vector<std::unique_ptr<ResourcesDB::Selection>> selections;
    for (const QString& query : queries.mid(0, int(state.range(0)))) {
        selections.emplace_back(
            new ResourcesDB::Selection(w.database->select(0, ResourcesDB::predicateFromQuery(query))));
        selections.back()->materialize();
    }
    // A resource in the middle of the label order, in many of the selections.
    AbstractResource* resource = w.owners[kResources / 2].get();
    const WeakResourcePtr weak = resource->selfReference();
    double upkeepSeconds = 0;
    double sqlSeconds = 0;
    // Registrations come in bursts; timed one by one after a 20 ms query, each would start with cold caches.
    constexpr int kBurst = 64;
    for (auto _ : state) {
        const auto start = Clock::now();
        for (int i = 0; i < kBurst; ++i) {
            w.database->onResourceUnregistered(weak);
            w.database->onResourceRegistered(weak);
        }
        const auto middle = Clock::now();
        w.runSql();
        const auto end = Clock::now();
        upkeepSeconds += std::chrono::duration<double>(middle - start).count() / kBurst;
        sqlSeconds += std::chrono::duration<double>(end - middle).count();
    }
    const double n = double(state.iterations());
    state.counters["upkeep_us"] = upkeepSeconds / n * 1e6;
    state.counters["sql_us"] = sqlSeconds / n * 1e6;
    state.counters["ratio"] = upkeepSeconds / sqlSeconds;
    state.counters["selections"] = double(selections.size());
}
// "/0": the record's own cost (tags built, index), without selections to keep.
BENCHMARK(BM_RegistrationUpkeep)->Arg(0)->Arg(1)->Arg(30)->Unit(benchmark::kMicrosecond);

// A record's own cost: what every registration pays before any selection sees it.
void BM_BuildRecord(benchmark::State& state)
{
    World& w = world();
    AbstractResource* resource = w.owners[kResources / 2].get();
    for (auto _ : state) {
        const ResourcesDB::Record record(*resource);
        benchmark::DoNotOptimize(record.tags.data());
    }
}
BENCHMARK(BM_BuildRecord);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
