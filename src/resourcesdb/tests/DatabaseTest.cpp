/*
 * Checks a database against a registry of fake resources: the tags of a record, the way selections
 * follow registrations, updates and removals, and the tag statistics kept beside them. A change
 * made on a fake resource reaches the database, which re-indexes the record and lets the
 * selections report row positions through their callbacks. A Mirror replays those positions on its
 * own list, so a wrong or misplaced report shows as a difference from the real results. The last
 * test repeats this over a long random sequence and recomputes the expected rows from scratch
 * after each step.
 */
#include "resourcesdb/src/Database.h"

#include "QueryFixture.h"
#include "resourcesdb/src/Query.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <random>

namespace Qvx::ResourcesDB {
namespace {

using namespace ResourcesDBTest;

QStringList labelsOf(const RecordSet& set)
{
    QStringList labels;
    for (const Record* record : set)
        labels << record->label;
    return labels;
}

// Sorted because the usage keywords come out of a QSet, whose order is not fixed. Repeated tags
// stay repeated, so comparing two lists also compares how often a tag occurs.
QStringList tagTexts(const Tags& tags)
{
    QStringList texts;
    for (const Tag& tag : tags)
        texts << QStringLiteral("%1:%2").arg(QChar::fromLatin1(tag.kind), tag.value);
    texts.sort();
    return texts;
}

// What a list model sees: the positions the callbacks report, applied to a list of its own.
struct Mirror
{
    // The rows are evaluated and copied before the callbacks are installed, so the first reported
    // position already refers to a complete list. The callbacks capture this object and the
    // selection is held by reference, so neither may move while changes can arrive.
    explicit Mirror(Selection& selection_)
        : selection(selection_)
    {
        selection.materialize();
        rows.assign(selection.results->begin(), selection.results->end());
        selection.beforeInsertion = [this](int index) { events << QStringLiteral("+%1?").arg(index); };
        selection.afterInsertion = [this](int index) {
            // The selection already holds the new record at this position, so the pointer is taken
            // from there.
            rows.insert(rows.begin() + index, selection.results->nth(index)[0]);
            events << QStringLiteral("+%1").arg(index);
        };
        selection.beforeRemoval = [this](int index) {
            // Nothing has been erased yet, so both lists must still show the same record at this
            // position.
            EXPECT_EQ(selection.results->nth(index)[0], rows.at(size_t(index)));
            events << QStringLiteral("-%1?").arg(index);
        };
        selection.afterRemoval = [this](int index) {
            rows.erase(rows.begin() + index);
            events << QStringLiteral("-%1").arg(index);
        };
    }

    Selection& selection;
    std::vector<const Record*> rows;
    QStringList events;
};

struct DatabaseFixture : ::testing::Test
{
    Registry registry;
};

TEST_F(DatabaseFixture, TagsOfAResource)
{
    struct Row
    {
        ResourceSpec spec;
        QStringList tags; // without the usage tags
    };
    // The rows cover a numbered project context reduced to "project", a similar name that is left
    // alone, shelf paths with and without their outer slashes, and a missing context. The name
    // "folder/" yields an empty label, which still gives an 'n' tag, while an empty category gives
    // no 'c' tag.
    const Row rows[] = {
        { { "a/Rock", "project12", 0, {}, "", "" }, { "n:Rock", "p:/project/", "s:project" } },
        { { "Rock", "project12", 0, {}, "", "a/b" }, { "n:Rock", "p:/project/a/b/", "s:project" } },
        { { "Rock", "project12", 0, {}, "", "/a/b/" }, { "n:Rock", "p:/project/a/b/", "s:project" } },
        { { "Rock", "project12x", 0, {}, "", "" }, { "n:Rock", "p:/project12x/", "s:project12x" } },
        { { "Rock", "", 0, {}, "", "a" }, { "n:Rock", "p:/a/" } },
        { { "Rock", "", 0, { "x", "", "x" }, "Stone", "" }, { "c:Stone", "n:Rock", "t:x", "t:x" } },
        { { "folder/", "", 0, {}, "", "" }, { "n:" } },
    };
    for (const Row& row : rows) {
        AbstractResource* resource = registry.add(row.spec);
        const Record record(*resource);
        QStringList tags;
        for (const Tag& tag : record.tags) {
            if (tag.kind != 'u')
                tags << QStringLiteral("%1:%2").arg(QChar::fromLatin1(tag.kind), tag.value);
        }
        tags.sort();
        EXPECT_EQ(tags, row.tags) << row.spec.name.toStdString();
        // The usage tags come first; a kind without a keyword still gives its empty one.
        EXPECT_EQ(record.tags.front(), (Tag { 'u', QString() }));
    }
    // Two usage bits give two keywords, and the empty 'u' tag beside them comes from the kind of
    // the fake class.
    AbstractResource* both = registry.add({ "Both", "", AbstractResource::TEXTURE | AbstractResource::MASK });
    EXPECT_EQ(tagTexts(Record(*both).tags), QStringList({ "n:Both", "u:", "u:alpha", "u:texture" }));
}

TEST_F(DatabaseFixture, FollowsTheManager)
{
    registry.add({ "Before", "shelf" });
    registry.add({ "xRejected", "shelf" });
    Database database([](AbstractResource& resource) { return !resource.name().startsWith(QLatin1Char('x')); });
    // Resources registered before the database was made are indexed too, and pass through the same
    // filter: "Before" counts, "xRejected" does not.
    EXPECT_EQ(database.size(), 1);

    Selection all = database.select(0, nullptr);
    Mirror mirror(all);
    EXPECT_EQ(labelsOf(*all.results), QStringList({ "Before" }));

    FakeResource* wood = registry.add({ "wood", "shelf" });
    FakeResource* upper = registry.add({ "Wood", "shelf" });
    // The two labels differ only in case, so their order depends on where the records lie in
    // memory. The check accepts both orders, and the actual one is kept below for computing the
    // old row.
    EXPECT_EQ(orderedLabels(labelsOf(*all.results).mid(1)), QStringList({ "Wood", "wood" }));
    const QStringList tie = labelsOf(*all.results);

    // A keyword change alone leaves the tags; the next re-indexing for another reason takes it.
    Selection metal = database.select(0, predicateFromQuery(QStringLiteral("t:metal=")));
    wood->setMetaData(MetaDataKeys::resourceKeywords(), QStringList({ "metal" }));
    // Evaluating now shows that the new keyword is not in the tags yet, so the row that appears
    // after the rename can only come from the re-indexing.
    metal.materialize();
    EXPECT_TRUE(metal.results->empty());
    mirror.events.clear();
    wood->rename(QStringLiteral("Ash"));
    EXPECT_EQ(labelsOf(*metal.results), QStringList({ "Ash" }));
    // An update removes at the old position, then inserts at the new one.
    const int oldRow = int(tie.indexOf(QStringLiteral("wood")));
    // Only the old row depends on the tie: "wood" was at 1 or 2, while "Ash" sorts before "Before"
    // and lands at 0.
    EXPECT_EQ(mirror.events,
        QStringList({ QStringLiteral("-%1?").arg(oldRow), QStringLiteral("-%1").arg(oldRow), "+0?", "+0" }));
    EXPECT_EQ(labelsOf(*all.results), QStringList({ "Ash", "Before", "Wood" }));

    // No longer accepted: only the removal.
    mirror.events.clear();
    upper->rename(QStringLiteral("xWood"));
    // "Wood" was the last of "Ash", "Before", "Wood", hence row 2. The filter refuses the new
    // name, so no insertion follows.
    EXPECT_EQ(mirror.events, QStringList({ "-2?", "-2" }));
    // Unregistering a rejected resource changes nothing; neither does a late registration of a dead one.
    const WeakResourcePtr gone = upper->selfReference();
    registry.destroy(upper);
    database.onResourceRegistered(gone);
    database.onResourceUpdated(gone);
    database.onMetaDataUpdated(gone, MetaDataKeys::relativeShelfPath());
    EXPECT_EQ(mirror.events, QStringList({ "-2?", "-2" }));

    // A context change arrives as a registration and re-indexes.
    FakeResource* pine = registry.add({ "Pine", "" });
    Selection project = database.select(0, predicateFromQuery(QStringLiteral("s:project= p:/project/=")));
    pine->setContextAndNotify(registry.context(QStringLiteral("project4")));
    // The session number is dropped from the location and from the path, so a resource in
    // "project4" satisfies both exact terms.
    EXPECT_EQ(labelsOf(*project.results), QStringList({ "Pine" }));
    // "Before", "Ash" and "Pine" remain: "xRejected" was not accepted and the renamed "xWood" is
    // gone.
    EXPECT_EQ(database.size(), 3);

    // Other sort keys have no order: their selections stay empty.
    Selection unknown = database.select(7, nullptr);
    registry.add({ "Late", "shelf" });
    unknown.materialize();
    EXPECT_TRUE(unknown.results->empty());
    // Compares record pointers rather than labels, so the replayed list must hold the very same
    // records in the same order after all the changes above.
    EXPECT_EQ(mirror.rows, std::vector<const Record*>(all.results->begin(), all.results->end()));
}

TEST_F(DatabaseFixture, TagStatisticsFollowTheSelection)
{
    Database database(nullptr);
    registry.add({ "A", "shelf", AbstractResource::TEXTURE, { "metal", "metal" }, "Stone", "" });
    FakeResource* b = registry.add({ "B", "shelf", AbstractResource::MASK, { "metal" }, "", "" });
    Selection selection = database.select(0, nullptr);
    selection.enableTagStatistics();
    ASSERT_TRUE(selection.statistics);
    // Tags are counted, not records: A carries "metal" twice and B once, which makes 3.
    EXPECT_EQ(selection.statistics->keywords, (std::map<QString, int> { { "metal", 3 } }));
    EXPECT_EQ(selection.statistics->locations, (std::map<QString, int> { { "shelf", 2 } }));
    EXPECT_EQ(selection.statistics->paths, (std::map<QString, int> { { "/shelf/", 2 } }));
    EXPECT_EQ(selection.statistics->categories, (std::map<QString, int> { { "Stone", 1 } }));
    // The empty usage is counted once for each resource, because the kind of the fake class has an
    // empty keyword.
    EXPECT_EQ(selection.statistics->usages, (std::map<QString, int> { { "", 2 }, { "alpha", 1 }, { "texture", 1 } }));
    registry.destroy(b);
    // B takes its single "metal" away, leaving 2. The maps are compared whole, so "alpha" must
    // lose its entry below and not stay with a count of 0.
    EXPECT_EQ(selection.statistics->keywords, (std::map<QString, int> { { "metal", 2 } }));
    EXPECT_EQ(selection.statistics->usages, (std::map<QString, int> { { "", 1 }, { "texture", 1 } }));
}

// After any sequence of changes, every selection holds sort(filter(all records)), and a list that follows
// its callbacks holds the same.
TEST_F(DatabaseFixture, RandomChangesKeepEverySelectionExact)
{
    // Both conditions can change during a resource's life, so renaming and outdating move
    // resources into and out of the index.
    const auto accept = [](AbstractResource& resource) {
        return !resource.isOutdated() && !resource.name().startsWith(QLatin1Char('x'));
    };
    Database database(accept);
    const QStringList queries = { "", "u:texture=", "wood", "s:shelf=", "p:/shelf/a/^", "n:-x", "t:metal", "n:^b#",
        "u:alpha=,texture= -n:rust", "s:project=" };
    // The selection lives on the heap because its mirror refers to it: its address must hold when
    // the vector grows or shifts its elements. The predicate is kept to recompute the expected
    // rows.
    struct Live
    {
        std::unique_ptr<Selection> selection;
        std::unique_ptr<Mirror> mirror;
        RecordPredicate predicate;
    };
    std::vector<Live> selections;
    const auto addSelection = [&](const QString& query, bool statistics) {
        Live live;
        live.predicate = predicateFromQuery(query);
        live.selection.reset(new Selection(database.select(0, live.predicate)));
        if (statistics)
            live.selection->enableTagStatistics();
        // Made last, once the selection is at its final address, since the mirror copies its rows
        // and installs callbacks on it.
        live.mirror = std::make_unique<Mirror>(*live.selection);
        selections.push_back(std::move(live));
    };

    // A fixed seed repeats the same sequence in each run, so a failing step can be reached again.
    std::mt19937 random(1234);
    // Gives 0 to n - 1; n must not be 0.
    const auto pick = [&](int n) { return int(random() % uint32_t(n)); };
    const std::vector<ResourceSpec> specs = fixtureSpecs();
    const QStringList names = { "wood", "Wood", "rust", "bark", "xhidden", "Brick", "b", "" };
    const QStringList paths = { "", "a", "/a/b/", "c" };
    const QStringList contexts = { "", "shelf", "project2", "session" };
    std::vector<FakeResource*> live;

    for (int step = 0; step < 600; ++step) {
        // With nothing alive the step must be an addition, so the cases that use the target find
        // one.
        const int op = live.empty() ? 0 : pick(10);
        FakeResource* target = live.empty() ? nullptr : live[size_t(pick(int(live.size())))];
        switch (op) {
        case 0:
        case 1:
            live.push_back(registry.add(specs[size_t(pick(int(specs.size())))]));
            break;
        case 2: {
            registry.destroy(target);
            live.erase(std::find(live.begin(), live.end(), target));
            break;
        }
        case 3:
            target->rename(names[pick(names.size())]);
            break;
        case 4:
            target->setOutdated(!target->isOutdated());
            break;
        case 5:
            // The shelf path is changed rather than the keywords, because a keyword change alone
            // does not re-index and the freshly built records below would then disagree with the
            // indexed ones.
            target->setMetaData(MetaDataKeys::relativeShelfPath(), paths[pick(paths.size())]);
            break;
        case 6:
            // Picks a single one of the nineteen usage bits, 0x1 to 0x40000.
            target->setUsage(AbstractResource::Usages(1 << pick(19)));
            break;
        case 7:
            target->setContextAndNotify(registry.context(contexts[pick(contexts.size())]));
            break;
        case 8: {
            // Delivered after the resource is gone, as a queued signal may be.
            const WeakResourcePtr weak = target->selfReference();
            // Both queued calls carry their own copy of the weak pointer and run only in
            // processEvents below. By then the resource is destroyed, so the slots get a pointer
            // that can no longer be locked and must leave the selections as they are.
            QMetaObject::invokeMethod(
                &database, "onResourceRegistered", Qt::QueuedConnection, Q_ARG(Qvx::WeakResourcePtr, weak));
            QMetaObject::invokeMethod(
                &database, "onResourceUpdated", Qt::QueuedConnection, Q_ARG(Qvx::WeakResourcePtr, weak));
            registry.destroy(target);
            live.erase(std::find(live.begin(), live.end(), target));
            QCoreApplication::processEvents();
            break;
        }
        case 9:
            // Below eight selections this step adds one; from eight on, adding and dropping are
            // equally likely. Selections thus start at different moments of the sequence.
            if (selections.size() < 8 || pick(2) == 0)
                addSelection(queries[pick(queries.size())], pick(2) == 0);
            else
                selections.erase(selections.begin() + pick(int(selections.size())));
            break;
        }

        for (const Live& selection : selections) {
            SCOPED_TRACE(step);
            // The expected rows are built from the living resources alone, without asking the
            // database, by the filter and then the selection's own predicate.
            std::vector<Record> expected;
            for (FakeResource* resource : live) {
                Record record(*resource);
                if (accept(*resource) && selection.predicate(&record))
                    expected.push_back(std::move(record));
            }
            std::sort(expected.begin(), expected.end(), [](const Record& a, const Record& b) {
                return QString::compare(a.label, b.label, Qt::CaseInsensitive) < 0;
            });
            const RecordSet& results = *selection.selection->results;
            ASSERT_EQ(results.size(), expected.size());
            for (size_t i = 0; i < expected.size(); ++i) {
                // Records whose labels match without regard to case may stand in either order, so
                // positions are compared by lowered label only: "wood" and "Wood" may trade
                // places.
                ASSERT_EQ(results.nth(i)[0]->label.toLower(), expected[i].label.toLower());
            }
            // The same spec can be added several times, so labels do not tell resources apart. The
            // control blocks do, and comparing them as sets leaves the order of ties open.
            std::set<const OwnerBlock*> want;
            std::set<const OwnerBlock*> have;
            for (size_t i = 0; i < expected.size(); ++i) {
                want.insert(expected[i].resource.block());
                const Record* record = results.nth(i)[0];
                have.insert(record->resource.block());
                // The stored tags must equal those built from the resource at this moment, which
                // catches a change that was not re-indexed.
                ASSERT_EQ(tagTexts(record->tags), tagTexts(Record(*record->resource.lock()).tags));
            }
            ASSERT_EQ(have, want);
            ASSERT_EQ(selection.mirror->rows, std::vector<const Record*>(results.begin(), results.end()));
            if (selection.selection->statistics) {
                // Counts the rows anew and compares with the counts kept up to date change by
                // change. Kinds for which forKind gives null are not counted.
                TagStatistics counted;
                for (const Record* record : results) {
                    for (const Tag& tag : record->tags) {
                        if (auto* counts = counted.forKind(tag.kind))
                            ++(*counts)[tag.value];
                    }
                }
                ASSERT_EQ(selection.selection->statistics->usages, counted.usages);
                ASSERT_EQ(selection.selection->statistics->paths, counted.paths);
                ASSERT_EQ(selection.selection->statistics->locations, counted.locations);
            }
        }
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

} // namespace
} // namespace Qvx::ResourcesDB
