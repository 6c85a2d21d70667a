#pragma once

#include "data/src/Object.h"

namespace Qvx {

class ResourceTavrel;

// The graph resource a DataProcedural names by "urlToTvsRes", found through the installed resource lookup in the
// procedural's own context; null when none is found. Reading the URL may raise DataException. GUI thread only.
ResourceTavrel* proceduralGraph(const Object& procedural);

} // namespace Qvx
