/*
 * Holds the one installed set of hooks and answers the graph questions through it, falling back to
 * the resource's own class when a hook is unset. It also turns a particle attribute into a tweak
 * object ready to be merged into a document.
 */
#include "datautils/src/ResourceReplacementHooks.h"

#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceTavrel.h"

namespace Qvx {

namespace {

ResourceReplacementHooks& installedHooks()
{
    static ResourceReplacementHooks hooks;
    return hooks;
}

} // namespace

void setResourceReplacementHooks(ResourceReplacementHooks hooks)
{
    installedHooks() = std::move(hooks);
}

const ResourceReplacementHooks& resourceReplacementHooks()
{
    return installedHooks();
}

bool isProceduralGraph(const AbstractResource* resource)
{
    const ResourceReplacementHooks& hooks = installedHooks();
    if (hooks.isProceduralGraph)
        return hooks.isProceduralGraph(resource);
    // The cast of a null resource gives null, so the answer is then false.
    return qobject_cast<const ResourceTavrel*>(resource) != nullptr;
}

std::optional<TavrelAir::GraphDesc> proceduralGraphDescription(AbstractResource* resource)
{
    const ResourceReplacementHooks& hooks = installedHooks();
    if (hooks.graphDescription)
        return hooks.graphDescription(resource);
    auto* graph = qobject_cast<ResourceTavrel*>(resource);
    if (!graph)
        return std::nullopt;
    // The description is copied into the return value before the guard is destroyed, so the caller
    // needs no lock to use it.
    ResourceLockGuard guard(ResourceLockGuard::Read, graph);
    if (!guard.isLocked())
        return std::nullopt;
    return graph->graphDesc();
}

Object createParticleTweak(DataContext* context, const ParticleAttribute& attribute)
{
    // Indexed by the attribute's type: 2 gives DataTweakFloat3 and 5 gives DataTweakInt2. The
    // range check below must match the table's length.
    static const char* const classes[] = { "DataTweakFloat", "DataTweakFloat2", "DataTweakFloat3", "DataTweakFloat4",
        "DataTweakInt", "DataTweakInt2", "DataTweakInt3", "DataTweakInt4" };
    if (!context || attribute.type < 0 || attribute.type > 7)
        return Object();
    Object tweak = context->createObject(classes[attribute.type]);
    if (!tweak.isValid())
        return Object();
    try {
        tweak.setPrimitive("value", attribute.defaultValue);
    } catch (const DataException&) {
        return Object(); // a default of another kind than the attribute's type
    }
    tweak.setPrimitive("identifier", Primitive(attribute.name.toStdString()));
    return tweak;
}

} // namespace Qvx
