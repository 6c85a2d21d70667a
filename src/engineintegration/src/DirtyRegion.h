#pragma once

// The dirty region travels with engine results, which the render service carries.
#include "renderservice/src/DirtyRegion.h"
