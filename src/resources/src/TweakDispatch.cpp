/*
 * Routes the tweaks of a list to the matching overload of a visitor, and builds a content hash on
 * top of that routing. The value type picks a candidate class, and a cast confirms it before the
 * visitor is called. The hash is itself a visitor: it carries one running value from tweak to
 * tweak, so the order of the list and of the components changes the result.
 */
#include "resources/src/TweakDispatch.h"

#include "resources/src/ITweakVisitor.h"

#include <cstring>

namespace Qvx {
namespace {

using namespace PaintData;

// The static type of the cast result selects the `visit` overload at compile time. When the object
// is of another class the cast gives null and the tweak is passed over.
template <class Tweak> void visitAs(const DataTweakBase* tweak, ITweakVisitor& visitor)
{
    // The class decides, not the value kind alone: a resource-URL tweak holds a ByteArray too.
    if (const auto* typed = dynamic_cast<const Tweak*>(tweak))
        visitor.visit(*typed);
}

// The 64-bit hash_combine of Boost: a murmur-style mix of k folded into h.
uint64_t combine(uint64_t h, uint64_t k)
{
    constexpr uint64_t m = 0xC6A4A7935BD1E995ull;
    k *= m;
    k ^= k >> 47;
    k *= m;
    h ^= k;
    h *= m;
    // With h and k both 0 the mixing alone would give 0. The added constant turns that into
    // 0xE6546B64, so a run of zero values still moves the hash.
    return h + 0xE6546B64ull;
}

uint64_t floatKey(float value)
{
    // The two zeros compare equal but differ in their sign bit, so hashing the bits would tell
    // them apart. Other values are keyed by their bits: 1.0f gives 0x3F800000.
    if (value == 0.f)
        return 0; // -0 and +0 alike
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

uint64_t intKey(int32_t value)
{
    // Sign-extends before the conversion: -1 becomes 0xFFFFFFFFFFFFFFFF, not 0x00000000FFFFFFFF.
    return uint64_t(int64_t(value));
}

class TweakHashVisitor : public ITweakVisitor
{
public:
    explicit TweakHashVisitor(uint64_t seed)
        : hash(seed)
    {
    }

    void visit(const DataTweakByteArray& tweak) override
    {
        // The bytes get a hash of their own, started at 0, which then enters the running hash as
        // one value. An empty array therefore still folds in a 0. The signed char cast gives byte
        // 0xFF the key of -1 even where plain char is unsigned.
        uint64_t bytes = 0;
        for (char c : tweak.value)
            bytes = combine(bytes, uint64_t(int64_t(static_cast<signed char>(c))));
        hash = combine(hash, bytes);
    }
    void visit(const DataTweakBool& tweak) override { hash = combine(hash, tweak.value ? 1u : 0u); }
    void visit(const DataTweakFloat4& tweak) override { floats(tweak.value.data(), 4); }
    void visit(const DataTweakFloat3& tweak) override { floats(tweak.value.data(), 3); }
    void visit(const DataTweakFloat2& tweak) override { floats(tweak.value.data(), 2); }
    void visit(const DataTweakFloat& tweak) override { floats(&tweak.value, 1); }
    void visit(const DataTweakInt4& tweak) override { ints(tweak.value.data(), 4); }
    void visit(const DataTweakInt3& tweak) override { ints(tweak.value.data(), 3); }
    void visit(const DataTweakInt2& tweak) override { ints(tweak.value.data(), 2); }
    void visit(const DataTweakInt& tweak) override { ints(&tweak.value, 1); }

    uint64_t hash;

private:
    void floats(const float* values, int count)
    {
        // Neither the kind nor the component count is folded in: a Float2 of (1, 2) hashes like
        // two Float tweaks of 1 and 2.
        for (int i = 0; i < count; ++i)
            hash = combine(hash, floatKey(values[i]));
    }
    void ints(const int32_t* values, int count)
    {
        for (int i = 0; i < count; ++i)
            hash = combine(hash, intKey(values[i]));
    }
};

} // namespace

void visitTweaks(const TweakList& tweaks, ITweakVisitor& visitor)
{
    for (std::size_t i = 0; i < tweaks.size(); ++i) {
        const DataTweakBase* tweak = tweaks[i];
        switch (tweak->valueType()) {
        case DataType_Float:
            visitAs<DataTweakFloat>(tweak, visitor);
            break;
        case DataType_Float2:
            visitAs<DataTweakFloat2>(tweak, visitor);
            break;
        case DataType_Float3:
            visitAs<DataTweakFloat3>(tweak, visitor);
            break;
        case DataType_Float4:
            visitAs<DataTweakFloat4>(tweak, visitor);
            break;
        case DataType_Int:
            visitAs<DataTweakInt>(tweak, visitor);
            break;
        case DataType_Int2:
            visitAs<DataTweakInt2>(tweak, visitor);
            break;
        case DataType_Int3:
            visitAs<DataTweakInt3>(tweak, visitor);
            break;
        case DataType_Int4:
            visitAs<DataTweakInt4>(tweak, visitor);
            break;
        case DataType_Bool:
            visitAs<DataTweakBool>(tweak, visitor);
            break;
        case DataType_ByteArray:
            visitAs<DataTweakByteArray>(tweak, visitor);
            break;
        default:
            break;
        }
    }
}

uint64_t tweakHash(const TweakList& tweaks, uint64_t seed)
{
    // An empty list, or one with no visitable tweak, returns the seed unchanged.
    TweakHashVisitor visitor(seed);
    visitTweaks(tweaks, visitor);
    return visitor.hash;
}

} // namespace Qvx
