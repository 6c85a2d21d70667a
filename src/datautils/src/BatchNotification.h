#pragma once

#include <cstdint>

namespace Qvx {

class DataContext;

namespace detail {

// Sends a batch flag (begin or end) to the context's listeners, with no object and no member; nothing without
// a context.
void sendBatchFlag(DataContext* context, uint32_t flag);

} // namespace detail
} // namespace Qvx
