#include "resourcesdb/src/Database.h"

#include "resources/src/ResourcesManager.h"

#include <algorithm>
#include <deque>
#include <set>
#include <unordered_map>
#include <vector>

namespace Qvx::ResourcesDB {

namespace {

const std::shared_ptr<RecordSet>& emptySet()
{
    static const auto set = std::make_shared<RecordSet>(RecordComparator(compareByLabel));
    return set;
}

} // namespace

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

Selection::Selection(Database* database, std::shared_ptr<RecordSet> all, RecordPredicate filter)
    : results(std::move(all))
    , initialFilter(filter)
    , predicate(std::move(filter))
    , database_(database)
{
    if (database_)
        database_->enroll(this);
}

Selection::~Selection()
{
    if (database_)
        database_->forget(this);
}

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
    initialFilter = nullptr;
}

void Selection::enableTagStatistics()
{
    if (statistics)
        return;
    materialize();
    statistics.emplace();
    for (const Record* record : *filtered)
        updateTagStatistics(record, false);
}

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

struct Database::Impl_
{
    Acceptance accept;
    // Slots never move, so every other structure holds plain pointers; the storage never shrinks.
    std::deque<Record> storage;
    std::vector<Record*> freeSlots;
    std::unordered_map<const OwnerBlock*, Record*> index;
    std::set<Selection*> selections;
    std::map<int, std::function<RecordComparator()>> comparators;
    std::map<int, std::shared_ptr<RecordSet>> sortedCache;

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
        locked.unlock();
        sortedCache.clear();
        for (Selection* selection : selections) {
            selection->materialize();
            if (selection->predicate && !selection->predicate(record))
                continue;
            RecordSet& set = *selection->filtered;
            const auto at = set.lower_bound(record);
            if (at != set.end() && *at == record)
                continue;
            const int position = int(at - set.begin());
            if (selection->beforeInsertion)
                selection->beforeInsertion(position);
            set.insert(at, record);
            selection->updateTagStatistics(record, false);
            if (selection->afterInsertion)
                selection->afterInsertion(position);
        }
        index.emplace(weak.block(), record);
    }

    void remove(const WeakResourcePtr& weak)
    {
        const auto found = index.find(weak.block());
        if (found == index.end())
            return;
        Record* record = found->second;
        index.erase(found);
        sortedCache.clear();
        for (Selection* selection : selections) {
            selection->materialize();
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
        freeSlots.push_back(record);
    }
};

Database::Database(Acceptance accept)
    : impl_(std::make_unique<Impl_>())
{
    impl_->accept = std::move(accept);
    impl_->comparators.emplace(0, [] { return RecordComparator(compareByLabel); });
    ResourcesManager_* manager = ResourcesManager_::instance();
    if (!manager)
        return;
    // Connected before listing, so that no registration falls between the two; one that arrives both
    // ways is indexed again, which changes nothing.
    connect(manager, &ResourcesManager_::resourceRegistered, this, &Database::onResourceRegistered);
    connect(manager, &ResourcesManager_::resourceContextChanged, this, &Database::onResourceRegistered);
    connect(manager, &ResourcesManager_::resourceUnregistered, this, &Database::onResourceUnregistered);
    connect(manager, &ResourcesManager_::resourceOutdatedStateChanged, this, &Database::onResourceUpdated);
    connect(manager, &ResourcesManager_::resourceRenamed, this, &Database::onResourceUpdated);
    connect(manager, &ResourcesManager_::metaDataUpdated, this, &Database::onMetaDataUpdated);
    for (AbstractResource* resource : manager->resources())
        onResourceRegistered(manager->weakPointer(resource));
}

Database::~Database()
{
    for (Selection* selection : impl_->selections)
        selection->database_ = nullptr;
}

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

void Database::onResourceRegistered(Qvx::WeakResourcePtr resource)
{
    impl_->remove(resource);
    impl_->insert(resource);
}

void Database::onResourceUnregistered(Qvx::WeakResourcePtr resource)
{
    impl_->remove(resource);
}

void Database::onResourceUpdated(Qvx::WeakResourcePtr resource)
{
    impl_->remove(resource);
    impl_->insert(resource);
}

void Database::onMetaDataUpdated(Qvx::WeakResourcePtr resource, Qvx::ResourceMetaData::Key key)
{
    if (key.name() == MetaDataKeys::relativeShelfPath().name() || key.name() == MetaDataKeys::resourceUsage().name())
        onResourceUpdated(resource);
}

void Database::enroll(Selection* selection)
{
    impl_->selections.insert(selection);
}

void Database::forget(Selection* selection)
{
    impl_->selections.erase(selection);
}

} // namespace Qvx::ResourcesDB
