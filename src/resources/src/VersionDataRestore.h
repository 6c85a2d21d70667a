#pragma once

#include "resources/src/AbstractResource.h"
#include "resources/src/Owner.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceUrl.h"

#include <QString>

namespace Qvx {

// The resource of kind T that `urlText` names in `context`, made by T's factory (T::create(name, url, context,
// version)) from the version data in the context's archive; empty when the text has no version or no data.
// The restore procedure that a kind installs for the resource lists of projects.
template <typename T> Owner<AbstractResource> restoreFromVersionData(const QString& urlText, ResourceContext* context)
{
    const ResourceUrl url(urlText, context);
    if (!context || !url.isValid() || url.version().isEmpty())
        return {};
    const ResourceUrl location = url.versionDataUrl(context->archive());
    if (location.isNull() || !location.exists())
        return {};
    return Owner<AbstractResource>(T::create(url.relativePath(), location.toArchiveUrl(), context, url.version()));
}

} // namespace Qvx
