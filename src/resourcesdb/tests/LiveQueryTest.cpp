/*
 * Exercises queries that stay current while the registry changes: refining, looking up rows,
 * callback order, tag counts and moving, and then the shared database. The fixture registers its
 * resources with a database that already exists, and each test then adds, renames or destroys some
 * and reads the queries again. Expected results come from a second route, such as one query with
 * the combined text or a recount over the rows, so the incremental work is compared with a plain
 * evaluation.
 */
#include "QueryFixture.h"
#include "resourcesdb/src/Database.h"
#include "resourcesdb/src/Query.h"
#include "resourcesdb/src/SharedDatabase.h"

#include <gtest/gtest.h>

namespace Qvx::ResourcesDB {
namespace {

using namespace ResourcesDBTest;

QStringList labelsOf(LiveQuery& query)
{
    QStringList labels;
    for (int row = 0; row < query.count(); ++row)
        labels << query.at(row)->label;
    return labels;
}

// Counts from the rows alone, without the query's own statistics, to give the incremental counts
// something independent to match.
TagCounts rebuiltCounts(LiveQuery& query)
{
    TagCounts counts;
    for (int row = 0; row < query.count(); ++row) {
        for (const Tag& tag : query.at(row)->tags) {
            if (auto* map = counts.forKind(tag.kind))
                ++(*map)[tag.value];
        }
    }
    return counts;
}

// The maps are compared whole, so a value left behind with a count of 0 is a difference too.
void expectSameCounts(const TagCounts& a, const TagCounts& b)
{
    EXPECT_EQ(a.locations, b.locations);
    EXPECT_EQ(a.usages, b.usages);
    EXPECT_EQ(a.paths, b.paths);
    EXPECT_EQ(a.keywords, b.keywords);
    EXPECT_EQ(a.categories, b.categories);
}

struct LiveQueryTest : ::testing::Test
{
    // Runs after both members are built, so each resource reaches the database as a registration.
    LiveQueryTest()
    {
        for (const ResourceSpec& spec : fixtureSpecs())
            registry.add(spec);
    }

    // Declared before the database, so the registry exists when the database is made and outlives
    // it.
    Registry registry;
    Database database { nullptr };
};

TEST_F(LiveQueryTest, RefinementGivesTheSameRowsBeforeOrAfterItsSourceEvaluates)
{
    const QStringList bases = { "", "s:shelf=", "u:texture=,alpha=" };
    const QStringList extras = { "", "wood", "-n:^b#", "c:noise" };
    for (const QString& base : bases) {
        for (const QString& extra : extras) {
            SCOPED_TRACE((base + " | " + extra).toStdString());
            // The space joins the two texts into groups that must all hold, so this is the plain
            // form of "base, then extra" that both refinements must equal.
            LiveQuery whole = database.query(0, queryPredicate(base + QLatin1Char(' ') + extra));
            LiveQuery early = database.query(0, queryPredicate(base));
            // This source has not been evaluated yet, while the one below is evaluated before it
            // is refined. The rows may not depend on that difference.
            LiveQuery before = early.refined(queryPredicate(extra));
            LiveQuery late = database.query(0, queryPredicate(base));
            late.evaluate();
            LiveQuery after = late.refined(queryPredicate(extra));
            EXPECT_EQ(labelsOf(before), labelsOf(whole));
            EXPECT_EQ(labelsOf(after), labelsOf(whole));
            // Refining never changes the source.
            EXPECT_EQ(labelsOf(early), labelsOf(late));
            // A refined query follows the database on its own, also from a shared, unevaluated set.
            LiveQuery sharing = late.refined(queryPredicate(extra));
            // Its location and usage satisfy each of the bases, so the extra text decides whether
            // the new resource appears.
            FakeResource* added = registry.add({ "Bark wood", "shelf", AbstractResource::TEXTURE, {}, "Noise", "" });
            EXPECT_EQ(labelsOf(sharing), labelsOf(whole));
            EXPECT_EQ(labelsOf(after), labelsOf(whole));
            registry.destroy(added);
            EXPECT_EQ(labelsOf(sharing), labelsOf(whole));
        }
    }
    // Two empty predicates combine to an empty one, which accepts every record.
    EXPECT_FALSE(combine(nullptr, nullptr));
    const RecordPredicate no = [](const Record*) { return false; };
    int asked = 0;
    const RecordPredicate counting = [&asked](const Record*) { return ++asked > 0; };
    // The first predicate refuses, so the second is not asked and the counter stays at 0. The null
    // record is harmless here because neither predicate reads it.
    EXPECT_FALSE(combine(no, counting)(nullptr));
    EXPECT_EQ(asked, 0);
    // An empty side is skipped and the other one decides; the two calls bring the counter to 2.
    EXPECT_TRUE(combine(counting, nullptr)(nullptr));
    EXPECT_TRUE(combine(nullptr, counting)(nullptr));
    EXPECT_EQ(asked, 2);
}

TEST_F(LiveQueryTest, RowsAtFromTheEndAndRowsOfResources)
{
    LiveQuery masks = database.query(0, queryPredicate(QStringLiteral("u:alpha=")));
    const int n = masks.count();
    // With two rows or more, the first and the last are different records and the checks from the
    // end mean something.
    ASSERT_GE(n, 2);
    // Negative rows count from the end. With 3 rows, -1 is row 2 and -3 is row 0, while 3 and -4
    // are outside and give null.
    EXPECT_EQ(masks.at(-1), masks.at(n - 1));
    EXPECT_EQ(masks.at(-n), masks.at(0));
    EXPECT_EQ(masks.at(n), nullptr);
    EXPECT_EQ(masks.at(-n - 1), nullptr);

    FakeResource* drips = nullptr;
    FakeResource* iron = nullptr;
    for (AbstractResource* resource : registry.manager->resources()) {
        if (resource->name() == QLatin1String("drips"))
            drips = static_cast<FakeResource*>(resource);
        if (resource->name() == QLatin1String("Iron"))
            iron = static_cast<FakeResource*>(resource);
    }
    ASSERT_TRUE(drips && iron);
    const int row = masks.rowOf(drips);
    ASSERT_GE(row, 0);
    EXPECT_EQ(masks.at(row)->label, QStringLiteral("drips"));
    // Indexed but not selected, not a resource, not indexed.
    EXPECT_EQ(masks.rowOf(iron), -1);
    EXPECT_EQ(masks.rowOf(nullptr), -1);
    // The address of a destroyed resource is looked up, never followed.
    registry.destroy(drips);
    EXPECT_EQ(masks.count(), n - 1);
    EXPECT_EQ(masks.rowOf(drips), -1);
}

TEST_F(LiveQueryTest, CallbacksComeInOrderAroundTheChangeAndItsCounts)
{
    LiveQuery textures = database.query(0, queryPredicate(QStringLiteral("u:texture=")));
    // Asking for the counts once creates the statistics that the callbacks below read.
    textures.tagCounts();
    QStringList events;
    const auto keywordCount = [&] {
        // Uses find because indexing the map would add the missing value and change the counts
        // under test.
        const auto found = textures.statistics->keywords.find(QStringLiteral("fresh"));
        return found == textures.statistics->keywords.end() ? 0 : found->second;
    };
    textures.beforeInsertion = [&](int row) {
        events << QStringLiteral("before insert %1 (%2 rows, %3)").arg(row).arg(textures.count()).arg(keywordCount());
    };
    textures.afterInsertion = [&](int row) {
        events << QStringLiteral("after insert %1 (%2 rows, %3)").arg(row).arg(textures.count()).arg(keywordCount());
    };
    textures.beforeRemoval = [&](int row) {
        events << QStringLiteral("before remove %1 (%2 rows, %3)").arg(row).arg(textures.count()).arg(keywordCount());
    };
    textures.afterRemoval = [&](int row) {
        events << QStringLiteral("after remove %1 (%2 rows, %3)").arg(row).arg(textures.count()).arg(keywordCount());
    };
    const int n = textures.count();
    FakeResource* first = registry.add({ "0 first", "shelf", AbstractResource::TEXTURE, { "fresh" }, "", "" });
    // Carries the same keyword but is not selected, so it must cause neither an event nor a count.
    registry.add({ "not a texture", "shelf", AbstractResource::MASK, { "fresh" }, "", "" });
    registry.destroy(first);
    // The counts change between the two callbacks: after the insertion, before the erasure.
    EXPECT_EQ(events,
        QStringList({ QStringLiteral("before insert 0 (%1 rows, 0)").arg(n),
            QStringLiteral("after insert 0 (%1 rows, 1)").arg(n + 1),
            QStringLiteral("before remove 0 (%1 rows, 1)").arg(n + 1),
            QStringLiteral("after remove 0 (%1 rows, 0)").arg(n) }));
    EXPECT_EQ(textures.statistics->keywords.count(QStringLiteral("fresh")), 0u);
    // A second registration of an indexed resource re-indexes it: one removal, one insertion, never a
    // duplicate row.
    events.clear();
    FakeResource* again = registry.add({ "0 again", "shelf", AbstractResource::TEXTURE, {}, "", "" });
    // Drops the events of the first registration, so that only the repeated one is counted.
    events.clear();
    database.onResourceRegistered(again->selfReference());
    // A before and an after call for the removal, and the same for the insertion. The row count is
    // n + 1 because "0 first" was destroyed earlier.
    EXPECT_EQ(events.size(), 4);
    EXPECT_EQ(textures.count(), n + 1);
}

TEST_F(LiveQueryTest, TagCountsFollowManyChangesAsIfRebuilt)
{
    LiveQuery shelf = database.query(0, queryPredicate(QStringLiteral("s:shelf=")));
    LiveQuery refined = shelf.refined(queryPredicate(QStringLiteral("-u:export=")));
    // Both queries are counted before the changes, so their counts must be carried along from here
    // on.
    shelf.tagCounts();
    refined.tagCounts();
    std::vector<FakeResource*> added;
    const QStringList paths = { "a", "a/b", "c", "" };
    for (int i = 0; i < 60; ++i) {
        const QString name = QStringLiteral("r%1").arg(i);
        // Each third resource lies outside the shelf, and the few keywords, categories and paths
        // are shared by many records. Steps 14 and 52 put the export bit 0x4000 on the shelf,
        // which the first query includes and the refined one leaves out.
        added.push_back(registry.add({ name, i % 3 ? "shelf" : "other", 1 << (i % 19),
            { QStringLiteral("k%1").arg(i % 4) }, QStringLiteral("cat%1").arg(i % 2), paths[i % 4] }));
        if (i % 5 == 4) {
            // Steps 4, 9 and 14 destroy resources 2, 4 and 7. The index grows each time, so none
            // is destroyed twice, and it does not reach the front one.
            registry.destroy(added[size_t(i / 2)]);
            added[size_t(i / 2)] = nullptr;
        }
        if (i % 7 == 0 && added.front())
            added.front()->rename(QStringLiteral("renamed%1").arg(i));
    }
    expectSameCounts(shelf.tagCounts(), rebuiltCounts(shelf));
    expectSameCounts(refined.tagCounts(), rebuiltCounts(refined));
    // A folder shared by two records stays with one after one of them leaves; a value one record alone
    // carried goes with it.
    registry.add({ "z1", "shelf", AbstractResource::TEXTURE, { "only" }, "", "z" });
    FakeResource* z2 = registry.add({ "z2", "shelf", AbstractResource::TEXTURE, {}, "", "z" });
    FakeResource* z3 = registry.add({ "z3", "shelf", AbstractResource::TEXTURE, { "alone" }, "", "z" });
    registry.destroy(z2);
    registry.destroy(z3);
    // Three records brought this folder to 3 and two removals leave 1, whereas "alone" had a
    // single carrier and its entry must vanish.
    EXPECT_EQ(shelf.tagCounts().paths.at(QStringLiteral("/shelf/z/")), 1);
    EXPECT_EQ(shelf.tagCounts().keywords.count(QStringLiteral("alone")), 0u);
    expectSameCounts(shelf.tagCounts(), rebuiltCounts(shelf));
}

TEST_F(LiveQueryTest, AMovedQueryTakesItsRegistrationAndTheSourceHearsNothing)
{
    LiveQuery source = database.query(0, queryPredicate(QStringLiteral("u:texture=")));
    source.tagCounts();
    const QStringList rows = labelsOf(source);
    int heard = 0;
    source.afterInsertion = [&heard](int) { ++heard; };

    LiveQuery moved(std::move(source));
    // Construction takes the rows, the counts and the registration but leaves the callbacks unset,
    // and the source ends up without rows.
    EXPECT_FALSE(moved.filtered);
    EXPECT_FALSE(moved.afterInsertion);
    EXPECT_EQ(labelsOf(moved), rows);
    EXPECT_EQ(source.count(), 0);
    registry.add({ "new texture", "shelf", AbstractResource::TEXTURE, { "fresh" }, "", "" });
    // The callback was set on the source, which is no longer told of insertions.
    EXPECT_EQ(heard, 0);
    EXPECT_EQ(moved.count(), rows.size() + 1);
    EXPECT_EQ(moved.tagCounts().keywords.at(QStringLiteral("fresh")), 1);

    // The target starts with a query of its own, which the assignment must replace by the moved
    // one, registration included.
    LiveQuery target = database.query(0, queryPredicate(QStringLiteral("u:alpha=")));
    moved.afterInsertion = [&heard](int) { ++heard; };
    target = std::move(moved);
    registry.add({ "another texture", "shelf", AbstractResource::TEXTURE, {}, "", "" });
    // The callback set before the assignment is called exactly once for this insertion, so the
    // query is not registered twice.
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(target.count(), rows.size() + 2);
    EXPECT_EQ(moved.count(), 0);
}

// The shared database lists listed resources only and follows the registry of the moment.
TEST(SharedDatabaseTest, ListsShelfResourcesOfTheCurrentRegistry)
{
    // The registry dies with each round while the shared database lives on, so the second round
    // shows that it turns to the new registry and keeps no rows of the old one.
    for (int round = 0; round < 2; ++round) {
        Registry registry;
        // These two contexts get kind 1, which the listing rule requires. The "session" context is
        // not made this way, and its resource must be absent.
        registry.manager->createContext(QStringLiteral("shelf"), nullptr, 1);
        registry.manager->createContext(QStringLiteral("project1"), nullptr, 1);
        registry.add({ "listed", "shelf", AbstractResource::TEXTURE });
        registry.add({ "in a project", "project1", AbstractResource::TEXTURE });
        registry.add({ "no usage", "shelf", 0 });
        registry.add({ "export", "shelf", AbstractResource::PRESET_EXPORT | AbstractResource::TEXTURE });
        registry.add({ "session", "session", AbstractResource::TEXTURE });
        registry.add({ "no context", "", AbstractResource::TEXTURE });
        registry.add({ "trashed", "shelf", AbstractResource::TEXTURE })->setOutdated(true);
        Database& shared = sharedDatabase();
        EXPECT_EQ(&shared, &sharedDatabase());
        LiveQuery all = shared.query(0, nullptr);
        // The other five each fail one condition: no usage, the export bit, the kind of context,
        // no context at all, or being outdated.
        EXPECT_EQ(labelsOf(all), QStringList({ "in a project", "listed" }));
    }
}

} // namespace
} // namespace Qvx::ResourcesDB
