#pragma once

// The fold every preview cache key is made with: each byte, as a signed value, mixed into a 64-bit seed
// (seed ^= b + 0x9e3779b9 + (seed << 6) + (seed >> 2), wrapping). Pure; any thread.
#include <QByteArray>
#include <cstdint>

namespace Qvx {

// 0 for no bytes.
uint64_t versionHash(const QByteArray& bytes, uint64_t seed = 0);

} // namespace Qvx
