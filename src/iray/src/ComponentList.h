#pragma once

// The components of a compound value (vector, matrix, array, struct) and what the kinds do with them alike:
// index checks, reset, deep copies, the ";" and "[…]" text forms, and the packed scalar lists of vectors and
// matrices. Owned by its value; one thread at a time.

#include "iray/src/Data.h"
#include "iray/src/MDLBoolean.h"
#include "iray/src/MDLDouble.h"
#include "iray/src/MDLFloat.h"
#include "iray/src/MDLInteger.h"

#include <cstdint>
#include <vector>

namespace Qvx {
namespace IRay {
namespace detail {

template <class T> struct ScalarKind;
template <> struct ScalarKind<bool>
{
    using Value = MDLBoolean;
};
template <> struct ScalarKind<std::int32_t>
{
    using Value = MDLInteger;
};
template <> struct ScalarKind<float>
{
    using Value = MDLFloat;
};
template <> struct ScalarKind<double>
{
    using Value = MDLDouble;
};

class ComponentList
{
public:
    std::vector<Data::SPtr> items;

    // Empty past the end.
    Data::SPtr at(std::uint64_t index) const;
    // False past the end.
    bool set(std::uint64_t index, Data::SPtr value);
    void resetAll();
    // Clones of the source's components in its order, replacing the own ones index by index.
    void cloneFrom(const ComponentList& source);

    // The components' texts joined with ";" (no separator before a leading empty text).
    std::string joined() const;
    // Each component's text in "[" and "]", one after another.
    std::string bracketed() const;
    // Part i into component i, in order, stopping at the first that fails; false before anything changes
    // when the counts differ.
    bool fromParts(const std::vector<std::string>& parts);

    // False, `values` unchanged, without components; false at the first component of another kind (the
    // entries before it stay written).
    template <class T> bool get(std::vector<T>& values) const
    {
        if (items.empty())
            return false;
        values.resize(items.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            const auto scalar = std::dynamic_pointer_cast<typename ScalarKind<T>::Value>(items[i]);
            if (!scalar)
                return false;
            values[i] = scalar->value();
        }
        return true;
    }

    // False without components or for a list of another length, before anything changes; false at the first
    // component of another kind (the components before it keep their new values).
    template <class T> bool setAll(const std::vector<T>& values)
    {
        if (items.empty() || values.size() != items.size())
            return false;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const auto scalar = std::dynamic_pointer_cast<typename ScalarKind<T>::Value>(items[i]);
            if (!scalar)
                return false;
            scalar->setValue(values[i]);
        }
        return true;
    }
};

// `count` copies of a default scalar of the element type's kind, all sharing one new type without
// modifiers; none for an element type of another kind. Matrices take only float and double.
std::vector<Data::SPtr> scalarComponents(const Type::SPtr& elementType, std::uint64_t count, bool floatingOnly);

} // namespace detail
} // namespace IRay
} // namespace Qvx
