/*
 * Keeps one process-wide pointer to the installed lookup and supplies the registry-backed
 * implementation that start-up can install. Callers must test the pointer for null before using
 * it.
 */
#include "datautils/src/ResourceLookup.h"

#include "resources/src/ResourceUrl.h"
#include "resources/src/ResourcesManager.h"

#include <atomic>

namespace Qvx {

namespace {
// Not owning, so an installed lookup must stay alive until it is replaced.
std::atomic<const IResourceLookup*> g_lookup { nullptr };

class RegistryLookup : public IResourceLookup
{
public:
    AbstractResource* findResourceByUrl(const QString& url, void* resourceContext, int mode) const override
    {
        return Qvx::findResourceByUrl(
            ResourceUrl::fromString(url, static_cast<ResourceContext*>(resourceContext)), mode);
    }
};
} // namespace

void setResourceLookup(const IResourceLookup* lookup)
{
    g_lookup.store(lookup);
}

const IResourceLookup* resourceLookup()
{
    return g_lookup.load();
}

const IResourceLookup* registryResourceLookup()
{
    static const RegistryLookup lookup;
    return &lookup;
}

} // namespace Qvx
