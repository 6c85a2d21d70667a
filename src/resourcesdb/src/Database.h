#pragma once

#include "resources/src/AbstractResource.h"
#include "resources/src/ResourceMetaData.h"
#include "resourcesdb/src/Record.h"

#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace Qvx {
class ResourcesManager_;
}

namespace Qvx::ResourcesDB {

class Database;

// How many records of a selection carry each tag value, per kind (names are not counted).
struct TagStatistics
{
    std::map<QString, int> locations; // 's'
    std::map<QString, int> usages; // 'u'
    std::map<QString, int> paths; // 'p'
    std::map<QString, int> keywords; // 't'
    std::map<QString, int> categories; // 'c'

    // Null for a kind that is not counted.
    std::map<QString, int>* forKind(char kind);
};

// A live, sorted view of the records that pass a predicate, kept current by its database, which calls the
// callbacks with the position of every insertion and removal so that a list model can follow. Lazy: it is
// made on a set it shares with its database (or with the selection it was refined from) and filters it on
// first need, in one ordered pass. Its database holds it by address: a selection that moves takes the
// registration with it (the moved-from one leaves its database and stays empty). Main thread only, like its
// database, which must outlive it.
class Selection
{
public:
    using IndexCallback = std::function<void(int index)>;

    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;
    // The new selection is not materialized yet and has no callbacks; the next materialization copies the
    // shared set, which gives the same records.
    Selection(Selection&& other) noexcept;
    // Takes everything, callbacks and results included.
    Selection& operator=(Selection&& other) noexcept;
    ~Selection();

    // A selection of the same database, on this one's shared set, that also asks `extra`. Refined before or
    // after this one materializes, it gives the same records.
    Selection refined(RecordPredicate extra) const;

    // Builds the selection's own set once, from the shared one and the initial filter. Read `filtered`
    // only after it.
    void materialize();
    void enableTagStatistics();
    void updateTagStatistics(const Record* record, bool leaving);

    // These materialize first.
    int count();
    // A negative row counts from the end; null when out of range.
    const Record* at(int row);
    // The row of the resource's record; -1 when it is null, not indexed, or not selected.
    int rowOf(const AbstractResource* resource);
    TagStatistics& tagStatistics();

    // The names the list models use.
    void evaluate() { materialize(); }
    TagStatistics& tagCounts() { return tagStatistics(); }
    void updateTagCounts(bool remove, const Record* record) { updateTagStatistics(record, remove); }

    // The shared set being filtered; once materialized, the same set as `filtered`.
    std::shared_ptr<RecordSet> results;
    // Null until materialized.
    std::shared_ptr<RecordSet> filtered;
    // What is still to be applied to `results`; empty once materialized.
    RecordPredicate initialFilter;
    // What a new record must satisfy to enter.
    RecordPredicate predicate;
    IndexCallback beforeInsertion;
    IndexCallback afterInsertion;
    IndexCallback beforeRemoval;
    IndexCallback afterRemoval;
    std::optional<TagStatistics> statistics;

private:
    friend class Database;
    Selection(Database* database, std::shared_ptr<RecordSet> all, RecordPredicate filter);
    Selection(Database* database, std::shared_ptr<RecordSet> all, RecordPredicate pending, RecordPredicate whole);

    Database* database_;
};

using LiveQuery = Selection;
using TagCounts = TagStatistics;

// b when a is empty, a when b is empty, else a and then, only when a holds, b.
RecordPredicate combine(RecordPredicate a, RecordPredicate b);

// The in-memory index behind every shelf list and search: one record per registered resource that the
// acceptance predicate takes, following the resource manager through queued signals. It lives on the main
// thread and takes no locks.
class Database : public QObject
{
    Q_OBJECT

public:
    using Acceptance = std::function<bool(AbstractResource& resource)>;

    // Follows ResourcesManager_::instance(); an empty acceptance takes every resource.
    explicit Database(Acceptance accept);
    ~Database() override;

    // Indexes the resources of another registry instead, after every record of the previous one has left
    // (each selection reports its removals). Nothing happens when it already follows `manager`.
    void follow(ResourcesManager_* manager);

    // Only sort key 0 (by label, ignoring case) exists; any other key gives a selection that stays empty.
    Selection select(int sortKey, RecordPredicate filter);
    Selection query(int sortKey, RecordPredicate filter) { return select(sortKey, std::move(filter)); }

    // How many resources are indexed.
    int size() const;
    // The record of a resource by its address, which is never dereferenced: null when it is not indexed.
    const Record* recordOf(const AbstractResource* resource) const;

public slots:
    // A second registration of an indexed resource (a context change) re-indexes it, as an update does.
    void onResourceRegistered(Qvx::WeakResourcePtr resource);
    void onResourceUnregistered(Qvx::WeakResourcePtr resource);
    void onResourceUpdated(Qvx::WeakResourcePtr resource);
    void onMetaDataUpdated(Qvx::WeakResourcePtr resource, Qvx::ResourceMetaData::Key key);

private:
    friend class Selection;
    void enroll(Selection* selection);
    void forget(Selection* selection);

    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx::ResourcesDB
