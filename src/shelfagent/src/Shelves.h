#pragma once

// The registry of every shelf of the process: validates new shelves, adds and removes them, finds a shelf by
// name or by resource, hands the crawlers to the crawl thread, drains the crawl results on a 33 ms coarse timer
// (8 results per tick over all shelves) and writes changed meta data back in batches. Module-internal: the rest
// of the application goes through `ShelfAgent_`. Main thread only.

#include "resources/src/AbstractResource.h"
#include "resources/src/ResourceMetaData.h"
#include "shelfagent/src/IShelfAgent.h"

#include <QDir>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <functional>
#include <memory>
#include <optional>

namespace Qvx {

class ShelfStorage;

enum ShelfKind : int
{
    FromSettings = 1,
    FromPlugin = 2,
};

class Shelves : public QObject
{
    Q_OBJECT

public:
    struct ShelfRecord
    {
        int kind = FromSettings;
        std::optional<QString> pluginName;
        std::shared_ptr<ShelfStorage> storage;
    };

    static Shelves* instance();
    ~Shelves() override;

    // Logs the first failure on "Shelf agent".
    bool validateShelf(const QString& name, const QDir& folder);
    // Checks nothing: callers validate first.
    void addShelf(
        int kind, const std::optional<QString>& pluginName, bool crawl, const QDir& folder, const QString& name);
    int removeShelf(const QString& name);
    QStringList shelfNames(int kindMask) const;
    std::optional<ShelfInfo> shelfInfo(const QString& name) const;
    bool contains(const QString& name) const;
    ShelfStorage* findStorage(const QString& name) const;
    ShelfStorage* storageForResource(const AbstractResource* resource) const;
    // Until the visitor answers false.
    void forEachShelf(const std::function<bool(const QString&, ShelfRecord&)>& visitor);
    void forEachShelf(const std::function<bool(const QString&, const ShelfRecord&)>& visitor) const;
    void setCrawlThread(QThread* thread);
    QThread* crawlThread() const;
    void startCrawl(ShelfStorage& storage);
    void startAllCrawls();
    // Stops every crawler, then removes every shelf.
    void clear();

    // One poll tick: registers at most 8 waiting results over all shelves; the number taken. The timer stops
    // when nothing is pending any more.
    int pollCrawlResults();
    // Registers at most `budget` results of the storage's queue; the number taken.
    static int drainCrawlResults(ShelfStorage& storage, int budget);
    bool isPolling() const { return pollTimerId_ != 0; }

public slots:
    void metaDataUpdated(const Qvx::WeakResourcePtr& resource, const Qvx::ResourceMetaData::Key& key);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    Shelves();
    // Follows the resources manager of the moment (tests make one per case).
    void connectManager();

    QPointer<QObject> manager_;
    QHash<QString, ShelfRecord> shelves_;
    QPointer<QThread> crawlThread_;
    int pollTimerId_ = 0;
};

} // namespace Qvx
