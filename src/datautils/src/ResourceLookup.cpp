#include "datautils/src/ResourceLookup.h"

#include <atomic>

namespace Qvx {

namespace {
std::atomic<const IResourceLookup*> g_lookup { nullptr };
} // namespace

void setResourceLookup(const IResourceLookup* lookup)
{
    g_lookup.store(lookup);
}

const IResourceLookup* resourceLookup()
{
    return g_lookup.load();
}

} // namespace Qvx
