#pragma once

// The one entry of the application to the shelves: the default shelf, the standard shelf locations and the
// removal of an obsolete copy of the built-in shelf, the crawls, the registry's operations, and the shut-down of
// the shelf back end. One instance, made and destroyed by the start-up's service holder; it installs itself as
// the shelf browser's `shelfAgent()` while it lives. Main thread only: every operation is a direct call.
//
// The preset operations (create, rename, delete, restore, update, import) are not built yet: they refuse,
// log why on "Shelf agent" and write nothing.

#include "shelfagent/src/IShelfAgent.h"

#include <QDir>
#include <QObject>
#include <memory>

class QThread;

namespace Qvx {

class ShelfAgent_ : public QObject, public IShelfAgent
{
    Q_OBJECT

public:
    ShelfAgent_();
    // Stops every crawl and removes every shelf (their meta data written back under their locks).
    ~ShelfAgent_() override;

    // The living agent, or null.
    static ShelfAgent_* instance();

    void setCrawlThread(QThread* thread);

    // Stores the name; warns once per change when that shelf is registered and read only.
    void setDefaultShelf(const QString& name);
    // The stored name while a shelf of that name is registered, else empty.
    QString defaultShelf() const;
    bool isDefaultShelfWritable() const;

    bool addShelf(const QString& name, const QDir& folder, bool startCrawl);
    bool addPluginShelf(const QString& pluginName, const QString& name, const QDir& folder, bool startCrawl);
    int removeShelfNamed(const QString& name);
    QStringList shelfNames(int kindMask) const;
    bool isResourceWritable(const AbstractResource* resource) const;

    // IShelfAgent
    bool isWritable(const AbstractResource* resource) override;
    bool canEditMetaData(AbstractResource* resource) override;
    bool deletePreset(DataPreset* preset) override;
    bool restorePreset(DataPreset* preset) override;
    void updatePreset(DataPreset* preset, const Object& content) override;
    void renamePreset(DataPreset* preset, const QString& name) override;
    QStringList userShelfNames(int kindMask) override;
    std::optional<ShelfInfo> shelfInfo(const QString& name) override;
    void removeShelf(const QString& name) override;
    bool addShelf(const QString& name, const QString& folder, bool crawl) override;
    void setWritableShelf(const QString& name) override;

public slots:
    // Removes the obsolete copy of the built-in shelf from the user's shelf, then queues every shelf's crawl.
    void startCrawling();

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx

Q_DECLARE_METATYPE(Qvx::ShelfAgent_*)
