#pragma once

#include "resources/src/Owner.h"

#include <QString>

namespace Qvx {

class AbstractResource;
class ResourceContext;

// How a project's resource list rebuilds the resources of each kind it names from the version data stored
// in the project: images come with the list; shaders and procedural packages are installed here, the other
// kinds by their own modules.
namespace ProjectResourceKinds {

// Installs the rebuild procedures of shaders and procedural packages (once is enough; again is harmless).
void install();

} // namespace ProjectResourceKinds

} // namespace Qvx
