#pragma once

// The structural digest of a preset's data tree: a 64-bit value mixed from every reflected member of every
// object the tree owns, in reflection order (the root base class's fields first), by typed code per class.
// It tells a preset whether its data changed since it was read or written, so unchanged data is not encoded
// again; it is never stored. It is not Object::hash: that one hashes names and kinds through a visitor.
//
// A polymorphic member is hashed as the exact run-time class of its object when that class is one of the
// paint-data classes derived from the member's declared class, else as the declared class. Element counts are
// not mixed. Nothing here allocates, takes a lock or fails; the caller keeps the tree unchanged meanwhile.

#include "paintdata/src/PaintDataClassMacros.h"

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace Qvx {
namespace PaintData {

// 64-bit FNV-1 (multiply, then XOR each byte) of a bare class name: the seed of the class's step.
constexpr uint64_t classSeed(std::string_view name)
{
    uint64_t h = 0xCBF29CE484222325ull;
    for (const char c : name) {
        h *= 0x100000001B3ull;
        h ^= static_cast<uint8_t>(c);
    }
    return h;
}

// One step of the digest.
inline void hashCombine(uint64_t& h, uint64_t value)
{
    h ^= value + 0x9E3779B9ull + (h << 6) + (h >> 2);
}

// The bytes of `text` up to its first zero byte, each sign-extended, then the end step.
void hashString(const ByteArray& text, uint64_t& h);

// The digest of a preset root (DataToolPreset, DataLayersPreset, DataSmartMask) from h = 0.
template <typename Root> uint64_t structuralHash(const Root& root);

// For each class the digest knows, its descriptor and its members in the order they are mixed.
std::vector<std::pair<const ClassDescriptor*, std::vector<const char*>>> structuralHashMemberOrders();

} // namespace PaintData
} // namespace Qvx
