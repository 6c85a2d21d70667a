#pragma once

#include "data/src/Object.h"
#include "data/src/Primitive.h"
#include "data/src/Struct.h"

#include <memory>
#include <variant>
#include <vector>

namespace Qvx {

// What a dynamic value becomes in a data context, and what the binary writer accepts: empty, a Primitive, an
// Object or a Struct handle, or an array of such values. Copies copy the Primitive, share the handles and
// deep-copy the array.
class TranslatedValue
{
public:
    using Array = std::vector<TranslatedValue>;

    enum Kind
    {
        Kind_Empty = 0,
        Kind_Primitive = 1,
        Kind_Object = 2,
        Kind_Struct = 3,
        Kind_Array = 4,
    };

    TranslatedValue() = default;
    TranslatedValue(const Primitive& primitive)
        : value_(primitive)
    {
    }
    TranslatedValue(const Object& object)
        : value_(object)
    {
    }
    TranslatedValue(const Struct& value)
        : value_(value)
    {
    }
    TranslatedValue(Array array)
        : value_(std::make_unique<Array>(std::move(array)))
    {
    }
    TranslatedValue(const TranslatedValue& other);
    TranslatedValue(TranslatedValue&& other) noexcept = default;
    TranslatedValue& operator=(const TranslatedValue& other);
    TranslatedValue& operator=(TranslatedValue&& other) noexcept = default;
    ~TranslatedValue() = default;

    int kind() const { return static_cast<int>(value_.index()); }
    bool isEmpty() const { return kind() == Kind_Empty; }
    const Primitive* primitive() const { return std::get_if<Primitive>(&value_); }
    const Object* object() const { return std::get_if<Object>(&value_); }
    const Struct* structValue() const { return std::get_if<Struct>(&value_); }
    // Null for another kind (and for an array that was moved from).
    const Array* array() const
    {
        const auto* a = std::get_if<std::unique_ptr<Array>>(&value_);
        return a ? a->get() : nullptr;
    }

private:
    std::variant<std::monostate, Primitive, Object, Struct, std::unique_ptr<Array>> value_;
};

inline TranslatedValue::TranslatedValue(const TranslatedValue& other)
{
    switch (other.kind()) {
    case Kind_Primitive:
        value_ = *other.primitive();
        break;
    case Kind_Object:
        value_ = *other.object();
        break;
    case Kind_Struct:
        value_ = *other.structValue();
        break;
    case Kind_Array:
        if (const Array* a = other.array())
            value_ = std::make_unique<Array>(*a);
        break;
    default:
        break;
    }
}

inline TranslatedValue& TranslatedValue::operator=(const TranslatedValue& other)
{
    if (this != &other) {
        TranslatedValue copy(other);
        *this = std::move(copy);
    }
    return *this;
}

} // namespace Qvx
