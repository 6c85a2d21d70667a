#pragma once

#include "Canvas.h"

namespace ptsdk::core {

// The pixels of an image file in a canvas of the library's own, bottom row first. Null with `result` -2 for a
// missing file and -3 for one that cannot be read as an image.
Canvas* loadImageFile(const char* path, Sint32& result);

} // namespace ptsdk::core
