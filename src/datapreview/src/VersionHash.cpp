#include "datapreview/src/VersionHash.h"

namespace Qvx {

uint64_t versionHash(const QByteArray& bytes, uint64_t seed)
{
    for (const char c : bytes) {
        // Bytes count as signed values, as the stored versions were hashed.
        const auto b = uint64_t(int64_t(static_cast<signed char>(c)));
        seed ^= b + 0x9e3779b9ull + (seed << 6) + (seed >> 2);
    }
    return seed;
}

} // namespace Qvx
