#pragma once

// Which dragged resources a viewer takes: materials and smart materials (not filters) for a new layer, and
// environment images for the viewport's environment. The standard implementation asks the shelf's filters; a
// viewer without one accepts no drop.
//
// Threads: the GUI thread only.

namespace Qvx {

class AbstractResource;

class IViewerDropFilters
{
public:
    virtual ~IViewerDropFilters() = default;
    // The filter "material or smart material but not filter": usages 1 and 512 of the base material and the
    // smart material's 0x10000.
    virtual bool isMaterial(AbstractResource& resource) const = 0;
    // The resource pickers' "Environments picker" (environment images).
    virtual bool isEnvironment(AbstractResource& resource) const = 0;
};

} // namespace Qvx
