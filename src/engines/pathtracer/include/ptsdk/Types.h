#pragma once

#include <cstddef>
#include <cstdint>

// Plain types of the path tracer's interfaces. The library and its callers are built by different compilers
// at different times, so everything that crosses the boundary is a fixed-size number, a character pointer or
// an interface pointer.
namespace ptsdk {

using Uint8 = std::uint8_t;
using Uint32 = std::uint32_t;
using Sint32 = std::int32_t;
using Sint64 = std::int64_t;
using Uint64 = std::uint64_t;
using Size = std::uint64_t;
using Float32 = float;

// A 128-bit interface id, written as four 32-bit words.
struct Uuid
{
    Uint32 w0;
    Uint32 w1;
    Uint32 w2;
    Uint32 w3;
};

constexpr bool operator==(const Uuid& a, const Uuid& b)
{
    return a.w0 == b.w0 && a.w1 == b.w1 && a.w2 == b.w2 && a.w3 == b.w3;
}

constexpr bool operator!=(const Uuid& a, const Uuid& b)
{
    return !(a == b);
}

// The privacy level that means "the scope of the transaction itself" when storing an element.
constexpr Uint8 LOCAL_SCOPE = 255;

} // namespace ptsdk
