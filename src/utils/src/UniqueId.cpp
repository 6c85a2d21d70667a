#include "utils/src/UniqueId.h"

namespace Qvx {

namespace {
// Wraps after 2^32 ids; nothing that lives that long keeps its id around.
std::atomic<std::uint32_t> g_nextId { 0 };
} // namespace

UniqueId::UniqueId()
    : id_(g_nextId.fetch_add(1))
{
}

} // namespace Qvx
