#pragma once

// Everything a reflected document class needs: the object bases, the member containers, the reflection records
// and the declaration macros (see DataReflection.h for how a class declares its table), and the class registry.
#include "data/src/DataObjectBase.h"
#include "data/src/DataReflection.h"
#include "data/src/DataTypeRegistry.h"
