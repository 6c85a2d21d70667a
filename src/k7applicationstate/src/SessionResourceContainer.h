#pragma once

#include "resources/src/Owner.h"
#include "resources/src/WeakRef.h"

namespace Qvx {

class AbstractResource;

// Where the core application keeps resources that belong to the running application rather than to a
// project or a shelf. The container kind that implements it installs a factory with
// K7CoreApplication_::setSessionContainerFactory.
class SessionResourceContainer
{
public:
    virtual ~SessionResourceContainer() = default;
    // Writes the resource into the container's archive and re-points it there; a resource of the same
    // class, name and version already held is returned instead.
    virtual WeakRef<AbstractResource> importResource(Owner<AbstractResource> owner) = 0;
};

} // namespace Qvx
