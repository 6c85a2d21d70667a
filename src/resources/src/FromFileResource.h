#pragma once

#include "resources/src/ResourceMetaData.h"
#include "resources/src/ResourceUrl.h"

#include <QReadLocker>
#include <QReadWriteLock>
#include <QUrl>
#include <QWriteLocker>
#include <memory>

namespace Qvx {

// The second base of every kind whose content is one archive entry: where the content lives (a URL relative
// to the resource's context or an absolute archive URL), guarded by a lock of its own (never the content
// lock, so reading the location never waits for a load), and the resource's meta-data store, made once.
// T derives from AbstractResource first and from this second; its relocate, metaDataStore and fileUrl
// forward here.
template <typename T> class FromFileResource
{
public:
    explicit FromFileResource(const QUrl& fileUrl)
        : fileUrl_(fileUrl)
    {
    }
    FromFileResource(const FromFileResource&) = delete;
    FromFileResource& operator=(const FromFileResource&) = delete;
    virtual ~FromFileResource() = default;

    // The file URL with the resource's current context attached.
    ResourceUrl resolvedFileUrl() const
    {
        QReadLocker locker(&fileLock_);
        return ResourceUrl(fileUrl_, owner()->context());
    }
    void setFileUrl(const QUrl& url)
    {
        QWriteLocker locker(&fileLock_);
        fileUrl_ = url;
    }
    ResourceUrl fileUrl(const ResourceUrl& hint) const { return hint.isNull() ? resolvedFileUrl() : hint; }

    // Made on first use with the resource's version bytes; the same store ever after, whichever threads ask.
    ResourceMetaData* metaDataStore()
    {
        {
            QReadLocker locker(&fileLock_);
            if (metaData_)
                return metaData_.get();
        }
        QWriteLocker locker(&fileLock_);
        if (!metaData_)
            metaData_ = std::make_unique<ResourceMetaData>(owner()->version());
        return metaData_.get();
    }

    // Moves to `location` (stored in its archive form) unless it names the current place already.
    void relocate(const ResourceUrl& location)
    {
        if (location == resolvedFileUrl())
            return;
        const QUrl archiveForm = location.toArchiveUrl();
        QWriteLocker locker(&fileLock_);
        fileUrl_ = archiveForm;
    }

protected:
    QReadWriteLock& fileLock() const { return fileLock_; }

private:
    const T* owner() const { return static_cast<const T*>(this); }

    mutable QReadWriteLock fileLock_;
    QUrl fileUrl_;
    std::unique_ptr<ResourceMetaData> metaData_;
};

} // namespace Qvx
