/*
 * Decides whether a resource counts as a material or an environment for a viewer's drop, by
 * testing it against the first term of a resource filter.
 */
#include "painteditor/src/StandardDropFilters.h"

#include "resourcesdb/src/Query.h"
#include "resourcesview/src/ResourcesFilter.h"
#include "resourcesview/src/StandardFilters.h"

namespace Qvx {

namespace {

// A resource matches a filter when its record satisfies the filter's first term, the usage restriction.
bool matches(AbstractResource& resource, const ResourcesFilter& filter)
{
    // The term count is tested first so that termQuery(0) is not asked of a filter without terms;
    // such a filter matches nothing.
    return filter.termCount() > 0 && !ResourcesDB::isFilteredOut(resource, filter.termQuery(0));
}

} // namespace

StandardDropFilters::StandardDropFilters()
{
    // Copied once, here. When no filter has this name, environment_ stays null and isEnvironment
    // answers false for every resource.
    if (const ResourcesFilter* pickers = StandardFilters::find(QStringLiteral("Environments picker")))
        environment_ = std::make_unique<ResourcesFilter>(*pickers);
}

StandardDropFilters::~StandardDropFilters() = default;

const ResourcesFilter& StandardDropFilters::materialFilter()
{
    static const ResourcesFilter filter(QStringLiteral("material or smart material but not filter"), QString(),
        AbstractResource::Usages(AbstractResource::MATERIAL | AbstractResource::PRESET_MATERIAL
            | AbstractResource::PRESET_LAYERS));
    return filter;
}

bool StandardDropFilters::isMaterial(AbstractResource& resource) const
{
    return matches(resource, materialFilter());
}

bool StandardDropFilters::isEnvironment(AbstractResource& resource) const
{
    return environment_ && matches(resource, *environment_);
}

} // namespace Qvx
