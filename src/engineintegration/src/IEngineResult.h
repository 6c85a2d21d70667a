#pragma once

// Engine results are owned by the render service's result wrappers.
#include "renderservice/src/IEngineResult.h"
