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
// callbacks with the position of every insertion and removal so that a list model can follow. Created by
// `Database::select` in the caller's storage; it cannot move, since its database holds its address.
// Main thread only, like its database.
class Selection
{
public:
    using IndexCallback = std::function<void(int index)>;

    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;
    ~Selection();

    // Builds the selection's own set once, from the shared one and the initial filter. Read `results`
    // only after it.
    void materialize();
    void enableTagStatistics();
    void updateTagStatistics(const Record* record, bool leaving);

    std::shared_ptr<RecordSet> results;
    std::shared_ptr<RecordSet> filtered;
    RecordPredicate initialFilter;
    RecordPredicate predicate;
    IndexCallback beforeInsertion;
    IndexCallback afterInsertion;
    IndexCallback beforeRemoval;
    IndexCallback afterRemoval;
    std::optional<TagStatistics> statistics;

private:
    friend class Database;
    Selection(Database* database, std::shared_ptr<RecordSet> all, RecordPredicate filter);

    Database* database_;
};

using LiveQuery = Selection;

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

    // Only sort key 0 (by label, ignoring case) exists; any other key gives a selection that stays empty.
    Selection select(int sortKey, RecordPredicate filter);
    Selection query(int sortKey, RecordPredicate filter) { return select(sortKey, std::move(filter)); }

    // How many resources are indexed.
    int size() const;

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
