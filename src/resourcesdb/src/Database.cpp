/*
 * Indexes the registry's resources as records and keeps sorted, filtered selections of them up to
 * date. Registry signals remove and re-insert records, and each change goes to the enrolled
 * selections, which adjust their set and tag counts and call their row hooks. Selections share a
 * sorted set until they are first read or the index changes; then each makes its own copy.
 * Database and selections hold plain pointers to one another, which enrolling, forgetting and both
 * destructors keep valid.
 */
#include "resourcesdb/src/Database.h"

#include "resources/src/ResourcesManager.h"

#include <QPointer>
#include <algorithm>
#include <deque>
#include <set>
#include <unordered_map>
#include <vector>

namespace Qvx::ResourcesDB {

namespace {

// Stands in wherever a selection has nothing to show, so that its results pointer is not null. It
// is shared, and stays empty because selections change their own copies.
const std::shared_ptr<RecordSet>& emptySet()
{
    static const auto set = std::make_shared<RecordSet>(RecordComparator(compareByLabel));
    return set;
}

} // namespace

// Null for other kinds, whose tags the statistics then skip.
std::map<QString, int>* TagStatistics::forKind(char kind)
{
    switch (kind) {
    case 's':
        return &locations;
    case 'u':
        return &usages;
    case 'p':
        return &paths;
    case 't':
        return &keywords;
    case 'c':
        return &categories;
    default:
        return nullptr;
    }
}

// An empty predicate accepts everything. Combining two empty ones gives an empty one again, which
// lets materialize copy without filtering.
RecordPredicate combine(RecordPredicate a, RecordPredicate b)
{
    if (!a)
        return b;
    if (!b)
        return a;
    return [a = std::move(a), b = std::move(b)](const Record* record) { return a(record) && b(record); };
}

Selection::Selection(Database* database, std::shared_ptr<RecordSet> all, RecordPredicate filter)
    : Selection(database, std::move(all), filter, filter)
{
}

// The pending filter runs once, over the given set, when the selection is materialized. The whole
// filter stays and judges records that arrive or leave later, so it must include whatever
// conditions the given set has already passed.
Selection::Selection(Database* database, std::shared_ptr<RecordSet> all, RecordPredicate pending, RecordPredicate whole)
    : results(std::move(all))
    , initialFilter(std::move(pending))
    , predicate(std::move(whole))
    , database_(database)
{
    if (database_)
        database_->enroll(this);
}

// Starts from the other's filtered set if it has one. The pending filter is empty by then, so the
// next materialize copies that set as it is.
Selection::Selection(Selection&& other) noexcept
    : results(other.filtered ? other.filtered : other.results)
    , initialFilter(std::move(other.initialFilter))
    , predicate(std::move(other.predicate))
    , statistics(std::move(other.statistics))
    , database_(other.database_)
{
    // The moved-from selection holds nothing a change could update: it leaves its database.
    if (database_) {
        database_->forget(&other);
        database_->enroll(this);
    }
    other.database_ = nullptr;
    other.results = emptySet();
    other.filtered.reset();
    // A moved-from optional still counts as engaged, so it has to be reset explicitly.
    other.statistics.reset();
}

Selection& Selection::operator=(Selection&& other) noexcept
{
    // Without this, the steps below would empty the selection and detach it from its database.
    if (this == &other)
        return *this;
    // With the same database on both sides this selection is enrolled already, and only the other
    // one has to leave.
    if (database_ != other.database_) {
        if (database_)
            database_->forget(this);
        if (other.database_)
            other.database_->enroll(this);
    }
    if (other.database_)
        other.database_->forget(&other);
    database_ = other.database_;
    results = std::move(other.results);
    filtered = std::move(other.filtered);
    initialFilter = std::move(other.initialFilter);
    predicate = std::move(other.predicate);
    beforeInsertion = std::move(other.beforeInsertion);
    afterInsertion = std::move(other.afterInsertion);
    beforeRemoval = std::move(other.beforeRemoval);
    afterRemoval = std::move(other.afterRemoval);
    statistics = std::move(other.statistics);
    other.database_ = nullptr;
    other.results = emptySet();
    other.filtered.reset();
    other.statistics.reset();
    return *this;
}

Selection::~Selection()
{
    if (database_)
        database_->forget(this);
}

// If this selection with filter A is not materialized yet, the new one gets A and extra as its
// pending filter over the same set. If it is, A has been applied and extra alone is pending. The
// whole filter is A and extra in both cases.
Selection Selection::refined(RecordPredicate extra) const
{
    return Selection(
        database_, filtered ? filtered : results, combine(initialFilter, extra), combine(predicate, extra));
}

int Selection::count()
{
    materialize();
    return int(filtered->size());
}

// Negative rows count from the end: of 5 rows, -1 becomes 4, while -6 becomes -1 and gives null.
const Record* Selection::at(int row)
{
    const int n = count();
    if (row < 0)
        row += n;
    if (row < 0 || row >= n)
        return nullptr;
    return filtered->nth(size_t(row))[0];
}

// Finds the row by binary search in the selection's own order. Gives -1 for null, for a detached
// selection, for a resource the database does not hold and for one the filter leaves out.
int Selection::rowOf(const AbstractResource* resource)
{
    if (!resource || !database_)
        return -1;
    const Record* record = database_->recordOf(resource);
    if (!record)
        return -1;
    materialize();
    const RecordSet& set = *filtered;
    const auto at = set.lower_bound(record);
    if (at == set.end() || set.key_comp()(record, *at))
        return -1;
    return int(at - set.begin());
}

// The first call counts the tags of all rows; after that the counts follow each insertion and
// removal.
TagStatistics& Selection::tagStatistics()
{
    enableTagStatistics();
    return *statistics;
}

// Applies the pending filter and gives the selection a set of its own; later calls do nothing. The
// copy is needed because insertions and removals edit the filtered set in place, while results may
// be the database's cached set or another selection's.
void Selection::materialize()
{
    if (filtered)
        return;
    auto own = std::make_shared<RecordSet>(results->key_comp());
    std::vector<const Record*> kept;
    kept.reserve(results->size());
    if (initialFilter)
        std::copy_if(results->begin(), results->end(), std::back_inserter(kept), initialFilter);
    else
        kept.assign(results->begin(), results->end());
    // Already in the set's order: no sorting.
    own->insert(boost::container::ordered_unique_range, kept.begin(), kept.end());
    filtered = own;
    results = std::move(own);
    // The results have passed the filter now, so a selection refined from this one need not apply
    // it again.
    initialFilter = nullptr;
}

void Selection::enableTagStatistics()
{
    if (statistics)
        return;
    materialize();
    // Must come before the loop, since updateTagStatistics returns at once while there are no
    // statistics.
    statistics.emplace();
    for (const Record* record : *filtered)
        updateTagStatistics(record, false);
}

// Values that no row uses any more disappear from the map: with two rows tagged alike, the count
// goes from 2 to 1, and the next removal erases the entry.
void Selection::updateTagStatistics(const Record* record, bool leaving)
{
    if (!statistics)
        return;
    for (const Tag& tag : record->tags) {
        std::map<QString, int>* counts = statistics->forKind(tag.kind);
        if (!counts)
            continue;
        if (!leaving) {
            ++(*counts)[tag.value];
            continue;
        }
        auto it = counts->find(tag.value);
        if (it == counts->end())
            continue;
        if (--it->second <= 0)
            counts->erase(it);
    }
}

// The index by owner block serves the signals, the index by address serves lookups from a resource
// pointer. The reverse map addressOf lets a record be removed without asking the resource for its
// address.
struct Database::Impl_
{
    Acceptance accept;
    // Slots never move, so every other structure holds plain pointers; the storage never shrinks.
    std::deque<Record> storage;
    std::vector<Record*> freeSlots;
    std::unordered_map<const OwnerBlock*, Record*> index;
    std::unordered_map<const AbstractResource*, Record*> byAddress;
    std::unordered_map<const Record*, const AbstractResource*> addressOf;
    QPointer<ResourcesManager_> manager;
    std::vector<QMetaObject::Connection> connections;
    std::set<Selection*> selections;
    std::map<int, std::function<RecordComparator()>> comparators;
    // One sorted set per sort key, dropped on each insertion and removal. Selections that still
    // share a dropped set keep it alive themselves.
    std::map<int, std::shared_ptr<RecordSet>> sortedCache;

    // Does nothing for a resource that is gone or not accepted. Callers remove the old record
    // first, because a second insertion would take another slot.
    void insert(const WeakResourcePtr& weak)
    {
        auto locked = weak.lock();
        if (!locked)
            return;
        if (accept && !accept(*locked))
            return;
        Record* record;
        if (!freeSlots.empty()) {
            record = freeSlots.back();
            freeSlots.pop_back();
        } else {
            record = &storage.emplace_back();
        }
        record->resource = weak;
        record->label = locked->label();
        record->tags = buildTags(*locked);
        byAddress[locked.get()] = record;
        addressOf[record] = locked.get();
        // Label and tags are copied into the record by now, so predicates and hooks run without
        // the lock.
        locked.unlock();
        sortedCache.clear();
        materializeAll();
        for (Selection* selection : selections) {
            if (selection->predicate && !selection->predicate(record))
                continue;
            RecordSet& set = *selection->filtered;
            const auto at = set.lower_bound(record);
            if (at != set.end() && *at == record)
                continue;
            // The iterator is used again after the hook, so a beforeInsertion hook must not change
            // this set. The position is the row the record will have.
            const int position = int(at - set.begin());
            if (selection->beforeInsertion)
                selection->beforeInsertion(position);
            set.insert(at, record);
            selection->updateTagStatistics(record, false);
            if (selection->afterInsertion)
                selection->afterInsertion(position);
        }
        // Comes after the hooks, so size() does not count the new record while they run.
        index.emplace(weak.block(), record);
    }

    // Before any selection changes: a selection refined from another one and not materialized yet shares
    // that one's set, and must copy it before the change reaches it.
    void materializeAll()
    {
        for (Selection* selection : selections)
            selection->materialize();
    }

    // Looks up by owner block without locking, so it also works once the resource itself is gone.
    // Unknown resources are ignored.
    void remove(const WeakResourcePtr& weak)
    {
        const auto found = index.find(weak.block());
        if (found == index.end())
            return;
        Record* record = found->second;
        index.erase(found);
        removeRecord(record);
    }

    // The caller has already taken the record out of the index. Label and tags stay untouched
    // here, because finding the row, filtering and uncounting tags depend on the values it was
    // inserted with.
    void removeRecord(Record* record)
    {
        if (const auto address = addressOf.find(record); address != addressOf.end()) {
            byAddress.erase(address->second);
            addressOf.erase(address);
        }
        sortedCache.clear();
        materializeAll();
        for (Selection* selection : selections) {
            // The record still holds the tags it was inserted with.
            if (selection->predicate && !selection->predicate(record))
                continue;
            RecordSet& set = *selection->filtered;
            const auto at = set.lower_bound(record);
            if (at == set.end() || *at != record)
                continue;
            const int position = int(at - set.begin());
            if (selection->beforeRemoval)
                selection->beforeRemoval(position);
            selection->updateTagStatistics(record, true);
            set.erase(at);
            if (selection->afterRemoval)
                selection->afterRemoval(position);
        }
        // Released last, when the enrolled selections no longer hold the record; the next
        // insertion overwrites it.
        freeSlots.push_back(record);
    }
};

Database::Database(Acceptance accept)
    : impl_(std::make_unique<Impl_>())
{
    // Has to be set before follow, which already indexes the registry's existing resources.
    impl_->accept = std::move(accept);
    impl_->comparators.emplace(0, [] { return RecordComparator(compareByLabel); });
    follow(ResourcesManager_::instance());
}

// Following the same manager again changes nothing. A change of manager first cuts the old
// signals, then removes the records one by one, so that enrolled selections see their rows go
// through the usual hooks and stay usable for the new manager. A null manager leaves the database
// empty.
void Database::follow(ResourcesManager_* manager)
{
    if (manager == impl_->manager && !impl_->connections.empty())
        return;
    for (const QMetaObject::Connection& connection : impl_->connections)
        disconnect(connection);
    impl_->connections.clear();
    while (!impl_->index.empty()) {
        Record* record = impl_->index.begin()->second;
        impl_->index.erase(impl_->index.begin());
        impl_->removeRecord(record);
    }
    impl_->manager = manager;
    if (!manager)
        return;
    // Connected before listing, so that no registration falls between the two; one that arrives both
    // ways is indexed again, which changes nothing.
    impl_->connections = {
        connect(manager, &ResourcesManager_::resourceRegistered, this, &Database::onResourceRegistered),
        connect(manager, &ResourcesManager_::resourceContextChanged, this, &Database::onResourceRegistered),
        connect(manager, &ResourcesManager_::resourceUnregistered, this, &Database::onResourceUnregistered),
        connect(manager, &ResourcesManager_::resourceOutdatedStateChanged, this, &Database::onResourceUpdated),
        connect(manager, &ResourcesManager_::resourceRenamed, this, &Database::onResourceUpdated),
        connect(manager, &ResourcesManager_::metaDataUpdated, this, &Database::onMetaDataUpdated),
    };
    for (AbstractResource* resource : manager->resources())
        onResourceRegistered(manager->weakPointer(resource));
}

const Record* Database::recordOf(const AbstractResource* resource) const
{
    const auto found = impl_->byAddress.find(resource);
    return found == impl_->byAddress.end() ? nullptr : found->second;
}

// Selections may outlive the database. Clearing their pointer keeps their destructors from calling
// forget on it.
Database::~Database()
{
    for (Selection* selection : impl_->selections)
        selection->database_ = nullptr;
}

// An unknown sort key gives an empty selection with no database. Otherwise the sort is done once
// per key and reused until the index changes.
Selection Database::select(int sortKey, RecordPredicate filter)
{
    const auto comparator = impl_->comparators.find(sortKey);
    if (comparator == impl_->comparators.end())
        return Selection(nullptr, emptySet(), std::move(filter));
    std::shared_ptr<RecordSet>& cached = impl_->sortedCache[sortKey];
    if (!cached) {
        RecordComparator compare = comparator->second();
        std::vector<const Record*> all;
        all.reserve(impl_->index.size());
        for (const auto& entry : impl_->index)
            all.push_back(entry.second);
        // The index is unordered, and the ordered_unique_range insertion below relies on input
        // already sorted by the same comparator.
        std::sort(all.begin(), all.end(), compare);
        cached = std::make_shared<RecordSet>(compare);
        cached->insert(boost::container::ordered_unique_range, all.begin(), all.end());
    }
    // Guaranteed elision: the selection is built in the caller's storage, at the address registered here.
    return Selection(this, cached, std::move(filter));
}

int Database::size() const
{
    return int(impl_->index.size());
}

// Also serves context changes, where the resource is indexed already; removing first keeps it from
// getting two records.
void Database::onResourceRegistered(Qvx::WeakResourcePtr resource)
{
    impl_->remove(resource);
    impl_->insert(resource);
}

void Database::onResourceUnregistered(Qvx::WeakResourcePtr resource)
{
    impl_->remove(resource);
}

// Label and tags are read only at insertion, so an update is a removal followed by an insertion,
// and selections see it as such. Acceptance is tested again, so an update can also add or drop a
// resource.
void Database::onResourceUpdated(Qvx::WeakResourcePtr resource)
{
    impl_->remove(resource);
    impl_->insert(resource);
}

// Other metadata keys do not touch the index.
void Database::onMetaDataUpdated(Qvx::WeakResourcePtr resource, Qvx::ResourceMetaData::Key key)
{
    if (key.name() == MetaDataKeys::relativeShelfPath().name() || key.name() == MetaDataKeys::resourceUsage().name())
        onResourceUpdated(resource);
}

// The set holds addresses, so a selection that moves must enroll its new address and forget the
// old one. Enrolling twice does no harm.
void Database::enroll(Selection* selection)
{
    impl_->selections.insert(selection);
}

void Database::forget(Selection* selection)
{
    impl_->selections.erase(selection);
}

} // namespace Qvx::ResourcesDB
