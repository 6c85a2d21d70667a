#pragma once

// Result wrappers belong to the render service, which hands them to every requester.
#include "renderservice/src/RenderResultWrapper.h"
