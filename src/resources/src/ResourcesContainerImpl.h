#pragma once

// The private side of ResourcesContainer: a QObject, so that the manager's signals reach it on its thread.

#include "resources/src/AbstractResource.h"
#include "resources/src/Owner.h"
#include "resources/src/ResourcesContainer.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

class QTemporaryDir;

namespace Qvx {

class FileSystemArchive;
class ResourceContext;

class ResourcesContainer::Impl_ : public QObject
{
    Q_OBJECT

public:
    // Version bytes, then name; equal keys keep their order of insertion.
    using Key = std::pair<QByteArray, QString>;

    Impl_(const QString& name, int kind, FileSystemArchive* archive);
    ~Impl_() override;

    // The stored resource of `resource`'s class under `key`; null when none or when it is being released.
    // Under the mutex.
    WeakRef<AbstractResource> findEqual(const Key& key, AbstractResource* resource) const;

    ResourceContext* context = nullptr;
    std::multimap<Key, Owner<AbstractResource>> index;
    // std::mutex rather than QMutex: ThreadSanitizer sees its ordering.
    mutable std::mutex mutex;
    std::unique_ptr<QTemporaryDir> temporaryFolder;
    std::shared_ptr<FileSystemArchive> ownArchive;

public slots:
    // Re-keys every entry when a resource of this context was renamed or updated.
    void onResourceUpdated(const Qvx::WeakResourcePtr& resource);
};

} // namespace Qvx
