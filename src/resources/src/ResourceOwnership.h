#pragma once

#include "resources/src/AbstractResource.h"
#include "resources/src/Owner.h"

namespace Qvx {

// The owner of any resource, as the places that keep resources of every kind hold them.
using ResourceHandle = Owner<AbstractResource>;
// A running task that owns its resource; `cancel` releases it.
using CancellableTask = Owner<AbstractResource>;

// Owns and registers `resource` (see Owner(T*)); a null resource gives an empty owner.
template <typename T> Owner<T> ownResource(T* resource)
{
    return Owner<T>(resource);
}

// `resource` when it reports itself valid, else it is deleted and null comes back.
template <typename T> T* validOrDelete(T* resource)
{
    if (resource && resource->isValid())
        return resource;
    delete resource;
    return nullptr;
}

// A new resource of kind T for the file at `url`, its version the file's content version followed by
// `suffix`, with the Qt property "originUrl" set to the URL; null when the file cannot be read or the resource
// is not valid. Not registered.
template <typename T>
T* createFromFileUrl(const QString& name, const QUrl& url, ResourceContext* context, const char* suffix)
{
    const QByteArray version = AbstractResource::fileContentVersion(url);
    if (version.isEmpty())
        return nullptr;
    T* resource = validOrDelete(new T(name, url, context, version + suffix));
    if (resource)
        resource->setProperty("originUrl", url.toString());
    return resource;
}

} // namespace Qvx
