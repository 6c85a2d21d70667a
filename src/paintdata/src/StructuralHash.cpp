/*
 * Computes a 64-bit digest of a preset's data tree with code generated per class from the
 * field-list macros. structuralHash starts at the root with hashObject, which mixes the class seed
 * and then hands each member to mixValue. That function picks the treatment by C++ type and comes
 * back to hashObject for nested objects, going through hashPolymorphic where the run-time class
 * may differ from the declared one. Since each step depends on the value so far, the order of
 * fields, bases and elements is part of the result.
 */
#include "paintdata/src/StructuralHash.h"

#include "paintdata/src/PaintDataClassList.h"

#include <cstring>
#include <type_traits>
#include <typeinfo>

namespace Qvx {
namespace PaintData {

namespace {

// clang-format off
#define QVX_DIGEST_TWEAK_FIELDS_(F) F(ignored, value, 0)
// clang-format on

template <typename... T> struct TypeList
{
};

#define QVX_DIGEST_LIST_CLASS_(Class, Base, FIELDS) , Class
#define QVX_DIGEST_LIST_TWEAK_(Class, Type, flags) , Class
// Every class the dispatch of a polymorphic member may tell apart (after a leading void that opens the list).
using Classes
    = TypeList<void QVX_PAINTDATA_CLASS_FIELDS_(QVX_DIGEST_LIST_CLASS_) QVX_DATA_TWEAKS_(QVX_DIGEST_LIST_TWEAK_)>;

// Members<T>: the seed of T and every member of T (inherited ones first), mixed or named.
template <typename T> struct Members;

// Ends the chain of base classes: the common root adds neither a seed nor members.
template <> struct Members<DataContentBase>
{
    static void mix(const DataContentBase&, uint64_t&) { }
    static void names(std::vector<const char*>&) { }
};

// Mixes one seed per object, that of the class it is hashed as. Inherited members follow without
// their base's seed, so two classes with equal fields still give different steps.
template <typename T> void hashObject(const T& object, uint64_t& h)
{
    hashCombine(h, Members<T>::seed);
    Members<T>::mix(object, h);
}

// Declared ahead of its body because mixValue calls it and it leads back to mixValue through
// hashObject.
template <typename Declared> void hashPolymorphic(const Declared& object, uint64_t& h);

// Takes the bit pattern rather than the number, so 0.0 and -0.0 count as different (0 against
// 0x80000000), and a NaN with unchanged bits counts as unchanged.
uint64_t floatBits(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// These traits recognise the framework's containers by partial specialization, so that mixValue
// can choose a branch at compile time.
template <typename T> struct IsPointer : std::false_type
{
};
template <typename T> struct IsPointer<DataPointer<T>> : std::true_type
{
};
template <typename T> struct IsPointerArray : std::false_type
{
};
template <typename T> struct IsPointerArray<DataPointerArray<T>> : std::true_type
{
};
template <typename T> struct IsArray : std::false_type
{
};
template <typename T> struct IsArray<DataArray<T>> : std::true_type
{
};

// The values of one member, by its C++ type (which fixes its reflected kind).
template <typename T> void mixValue(const T& value, uint64_t& h)
{
    if constexpr (std::is_same_v<T, float>) {
        hashCombine(h, floatBits(value));
    } else if constexpr (std::is_same_v<T, bool>) {
        hashCombine(h, value ? 1u : 0u);
    } else if constexpr (std::is_same_v<T, int32_t>) {
        // Signed integers are sign-extended: -1 is mixed as 0xFFFFFFFFFFFFFFFF.
        hashCombine(h, static_cast<uint64_t>(static_cast<int64_t>(value)));
    } else if constexpr (std::is_same_v<T, uint32_t> || std::is_same_v<T, uint64_t>) {
        hashCombine(h, value);
    } else if constexpr (std::is_enum_v<T>) {
        // Enumerators are zero-extended instead: -1 is mixed as 0x00000000FFFFFFFF. Merging this
        // with the int32_t branch would change digests for negative values.
        hashCombine(h, static_cast<uint32_t>(static_cast<int32_t>(value)));
    } else if constexpr (std::is_same_v<T, ByteArray>) {
        hashString(value, h);
    } else if constexpr (std::is_base_of_v<DataWeakRefBase, T>) {
        // Only the uid is mixed and the target is not followed, so an edit to the target does not
        // show through this member.
        hashCombine(h, value.uid);
    } else if constexpr (std::is_same_v<T, Float2> || std::is_same_v<T, Float3> || std::is_same_v<T, Float4>) {
        for (int i = 0; i < T::SizeAtCompileTime; ++i)
            hashCombine(h, floatBits(value.data()[i]));
    } else if constexpr (std::is_same_v<T, Int2> || std::is_same_v<T, Int3> || std::is_same_v<T, Int4>) {
        for (int i = 0; i < T::SizeAtCompileTime; ++i)
            hashCombine(h, static_cast<uint64_t>(static_cast<int64_t>(value.data()[i])));
    } else if constexpr (std::is_same_v<T, Matrix3> || std::is_same_v<T, Matrix4>) {
        // Stored column by column; mixed row by row.
        constexpr int n = T::RowsAtCompileTime;
        // For a 3x3 matrix the first row reads elements 0, 3 and 6 of the storage.
        for (int row = 0; row < n; ++row) {
            for (int column = 0; column < n; ++column)
                hashCombine(h, floatBits(value.data()[column * n + row]));
        }
    } else if constexpr (IsPointer<T>::value) {
        // A null pointer leaves h as it is, without any marker.
        if (const auto* target = value.get())
            hashPolymorphic(*target, h);
    } else if constexpr (IsPointerArray<T>::value) {
        for (const auto* element : value) {
            // The framework refuses null elements; one that still got in mixes nothing, as a null pointer.
            if (element)
                hashPolymorphic(*element, h);
        }
    } else if constexpr (IsArray<T>::value) {
        // Elements are stored as exactly their declared type, so no run-time dispatch is needed.
        // Each still mixes its own seed.
        for (std::size_t i = 0, n = value.size(); i < n; ++i)
            hashObject(value[i], h);
    } else {
        // The condition depends on T, so it stops the build only for a member type that no branch
        // above handles.
        static_assert(std::is_base_of_v<DataContentBase, T>, "no digest for this member type");
        hashObject(value, h);
    }
}

// These expand inside the functions of QVX_DIGEST_MEMBERS_ and rely on its parameter names object,
// h and out.
#define QVX_DIGEST_MIX_FIELD_(Type, name, flags) mixValue(object.name, h);
#define QVX_DIGEST_NAME_FIELD_(Type, name, flags) out.push_back(#name);

// Builds mix and names from the same field list, so the reported order cannot drift from the mixed
// one. A base has to be expanded before its derived classes, because the general Members template
// has no definition to fall back on.
#define QVX_DIGEST_MEMBERS_(Class, Base, FIELDS)                                                                       \
    template <> struct Members<Class>                                                                                  \
    {                                                                                                                  \
        static constexpr uint64_t seed = classSeed(#Class);                                                            \
        static void mix([[maybe_unused]] const Class& object, uint64_t& h)                                             \
        {                                                                                                              \
            Members<Base>::mix(object, h);                                                                             \
            FIELDS(QVX_DIGEST_MIX_FIELD_)                                                                              \
        }                                                                                                              \
        static void names(std::vector<const char*>& out)                                                               \
        {                                                                                                              \
            Members<Base>::names(out);                                                                                 \
            FIELDS(QVX_DIGEST_NAME_FIELD_)                                                                             \
        }                                                                                                              \
    };
#define QVX_DIGEST_TWEAK_MEMBERS_(Class, Type, flags)                                                                  \
    QVX_DIGEST_MEMBERS_(Class, DataTweakBase, QVX_DIGEST_TWEAK_FIELDS_)

// The class list comes first, as the tweak classes build on Members<DataTweakBase>.
QVX_PAINTDATA_CLASS_FIELDS_(QVX_DIGEST_MEMBERS_)
QVX_DATA_TWEAKS_(QVX_DIGEST_TWEAK_MEMBERS_)

static_assert(Members<DataToolPreset>::seed == 0x0CC33620B12B9A86ull);
// A renamed class or a change to classSeed stops the build at these checks instead of silently
// changing digests.
static_assert(Members<DataActionBase>::seed == 0x4DD73AA439017130ull);
static_assert(Members<DataStroke>::seed == 0xC2E30C522912E37Dull);

// Hashes `object` as Candidate when that is its exact class; `descriptor` is the object's own.
template <typename Declared, typename Candidate>
bool hashIfExactly(const Declared& object, const ClassDescriptor* descriptor, uint64_t& h)
{
    // Skips candidates that do not derive from the declared class, for which the cast below would
    // not be valid. The declared class itself is left to the fallback in dispatch.
    if constexpr (std::is_base_of_v<Declared, Candidate> && !std::is_same_v<Declared, Candidate>) {
        // The descriptor is the quick test; the type identity settles a subclass that kept its base's.
        static const ClassDescriptor* const own = Candidate::staticDescriptor();
        if (descriptor == own && typeid(object) == typeid(Candidate)) {
            hashObject(static_cast<const Candidate&>(object), h);
            return true;
        }
    }
    return false;
}

template <typename Declared, typename... Candidates>
void dispatch(const Declared& object, uint64_t& h, TypeList<void, Candidates...>)
{
    const ClassDescriptor* descriptor = object.descriptor();
    // The fold stops at the first match. When no candidate matches, the object is hashed as its
    // declared class, so members added by an unlisted subclass are not seen.
    if (!(hashIfExactly<Declared, Candidates>(object, descriptor, h) || ...))
        hashObject(object, h);
}

template <typename Declared> void hashPolymorphic(const Declared& object, uint64_t& h)
{
    dispatch(object, h, Classes {});
}

} // namespace

void hashString(const ByteArray& text, uint64_t& h)
{
    // The cast to signed char gives the same result whether plain char is signed or not: byte 0xC3
    // is mixed as 0xFFFFFFFFFFFFFFC3.
    for (const char* c = text.c_str(); *c; ++c)
        hashCombine(h, static_cast<uint64_t>(static_cast<int64_t>(static_cast<signed char>(*c))));
    // Runs for empty text too and marks where a string ends, so the neighbours "ab", "c" and "a",
    // "bc" go through different steps.
    h ^= (h << 6) + (h >> 2) + 0x009BED104B13DC71ull;
}

template <typename Root> uint64_t structuralHash(const Root& root)
{
    uint64_t h = 0;
    // The root is hashed as its static type, without dispatch.
    hashObject(root, h);
    return h;
}

// The template body is visible only here, so a further root type needs its own instantiation or
// its callers fail to link.
template uint64_t structuralHash<DataToolPreset>(const DataToolPreset&);
template uint64_t structuralHash<DataLayersPreset>(const DataLayersPreset&);
template uint64_t structuralHash<DataSmartMask>(const DataSmartMask&);

std::vector<std::pair<const ClassDescriptor*, std::vector<const char*>>> structuralHashMemberOrders()
{
    std::vector<std::pair<const ClassDescriptor*, std::vector<const char*>>> orders;
// Takes variable arguments because the class list passes a base and a field list, while the tweak
// list passes a type and flags.
#define QVX_DIGEST_ORDER_(Class, ...)                                                                                  \
    orders.emplace_back(Class::staticDescriptor(), std::vector<const char*>());                                        \
    Members<Class>::names(orders.back().second);
    QVX_PAINTDATA_CLASS_FIELDS_(QVX_DIGEST_ORDER_)
    QVX_DATA_TWEAKS_(QVX_DIGEST_ORDER_)
#undef QVX_DIGEST_ORDER_
    return orders;
}

} // namespace PaintData
} // namespace Qvx
