/*
 * Keeps one program-wide database, built once with the listing rule as its filter and pointed at
 * the current resource manager on each call.
 */
#include "resourcesdb/src/SharedDatabase.h"

#include "resources/src/ResourceContext.h"
#include "resources/src/ResourcesManager.h"

namespace Qvx::ResourcesDB {

bool isListedResource(AbstractResource& resource)
{
    const ResourceContext* context = resource.context();
    if (!context || context->kind() != 1 || resource.isOutdated())
        return false;
    const auto usages = int(resource.usage());
    // The export bit excludes a resource even when other usage bits are set.
    return usages != 0 && (usages & AbstractResource::PRESET_EXPORT) == 0;
}

Database& sharedDatabase()
{
    static Database database(isListedResource);
    database.follow(ResourcesManager_::instance());
    return database;
}

} // namespace Qvx::ResourcesDB
