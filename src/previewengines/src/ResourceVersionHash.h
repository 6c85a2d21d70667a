#pragma once

#include <cstdint>

namespace Qvx {

class AbstractResource;

// The preview hash of a resource: its version bytes folded as every preview cache key is (0 for a null resource
// and for empty bytes), so its previews are computed again exactly when its version changes. Any thread.
uint64_t resourceVersionHash(AbstractResource* resource);

} // namespace Qvx
