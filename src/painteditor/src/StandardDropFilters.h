#pragma once

// The viewers' drop filters over the shelf's resource filters: the material filter is made on first use and
// kept for the run; the environment filter is a copy of the resource pickers' "Environments picker".
//
// Threads: the GUI thread only.
#include "painteditor/src/IViewerDropFilters.h"

#include <memory>

namespace Qvx {

class ResourcesFilter;

class StandardDropFilters : public IViewerDropFilters
{
public:
    StandardDropFilters();
    ~StandardDropFilters() override;

    bool isMaterial(AbstractResource& resource) const override;
    bool isEnvironment(AbstractResource& resource) const override;

    static const ResourcesFilter& materialFilter();

private:
    std::unique_ptr<ResourcesFilter> environment_;
};

} // namespace Qvx
