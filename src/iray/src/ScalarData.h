#pragma once

// The shape shared by the scalar values: one number of type `T`, made from a type of the kind `TypeKind` or
// from a new one without modifiers. A failed parse leaves the number as it was.

#include "iray/src/Data.h"
#include "iray/src/MdlValueText.h"
#include "iray/src/Type.h"

namespace Qvx {
namespace IRay {
namespace detail {

template <class Self, class TypeKind, class T> class ScalarData : public Data
{
public:
    using ValueType = T;

    explicit ScalarData(Type::SPtr type, T value = T())
        : Data(std::move(type))
        , value_(value)
    {
    }

    static std::shared_ptr<Self> create(Type::SPtr type) { return std::make_shared<Self>(std::move(type)); }
    static std::shared_ptr<Self> create() { return create(TypeKind::create(0)); }

    T value() const { return value_; }
    void setValue(T value) { value_ = value; }

    void reset() override { value_ = T(); }
    std::string toString() const override { return formatNumber(value_); }
    bool fromString(const std::string& text) override { return parseNumber(text, value_); }
    Data::SPtr clone() const override { return std::make_shared<Self>(type(), value_); }

private:
    T value_;
};

} // namespace detail
} // namespace IRay
} // namespace Qvx
