/*
 * Prepares loaded resources for the application in two independent steps: one applies a usage to
 * packages and images and wraps what is kept in an Owner, the other stamps the folder into the
 * meta data.
 */
#include "shelfagent/src/ShelfCrawlSupport.h"

#include "resources/src/AbstractResource.h"
#include "resources/src/ResourceImage.h"
#include "resources/src/ResourceTavrel.h"
#include "resources/src/ResourceTavrelPackage.h"

namespace Qvx {

Owner<AbstractResource> adoptLoadedResource(AbstractResource* resource, int usage)
{
    if (!resource)
        return {};
    const AbstractResource::Usages usages(usage);
    if (auto* package = qobject_cast<ResourceTavrelPackage*>(resource)) {
        bool accepted = false;
        for (const LockedRef<ResourceTavrel>& graph : package->graphs()) {
            if (!graph)
                continue;
            // There is no early exit once one graph accepts, because the remaining graphs still
            // need the usage. Acceptance is judged by reading back what setUsage() left.
            graph->setUsage(usages);
            accepted = accepted || graph->usage() != AbstractResource::Usages();
        }
        // Must return before the Owner below is made, since its release would delete a resource
        // the caller still holds.
        if (!accepted)
            return {};
    } else if (auto* image = qobject_cast<ResourceImage*>(resource)) {
        image->setUsage(usages);
        if (image->usage() == AbstractResource::Usages())
            return {};
    }
    // The owner copies "originUrl" into the meta data and registers the resource and its sub-resources; its
    // release unregisters them before deleting.
    return Owner<AbstractResource>(resource);
}

void setRelativeShelfPath(AbstractResource* resource, const QString& folder)
{
    if (!resource)
        return;
    resource->setMetaData(MetaDataKeys::relativeShelfPath(), folder);
    for (AbstractResource* sub : resource->subResources())
        sub->setMetaData(MetaDataKeys::relativeShelfPath(), folder);
}

} // namespace Qvx
