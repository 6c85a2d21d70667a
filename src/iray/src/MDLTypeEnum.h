#pragma once

// An MDL enum type: its enumerators in declaration order. Immutable once built; any thread.

#include "iray/src/Type.h"

#include <cstdint>
#include <vector>

namespace Qvx {
namespace IRay {

class MDLTypeEnum : public MDLType
{
public:
    struct Value
    {
        std::string name;
        std::int32_t value;
    };

    // 0 user-defined; 1 and 2 the renderer's predefined enums 0 and 1; 3 any other predefined one.
    MDLTypeEnum(std::string name, std::vector<Value> values, int predefinedKind, int modifiers);

    const std::vector<Value>& values() const;
    int predefinedKind() const;

    bool hasValue(std::int32_t value) const;
    // The first enumerator with that value; `name` stays as it was when none has it.
    bool nameOf(std::int32_t value, std::string& name) const;
    // The first enumerator of exactly that name; `value` stays as it was when none has it.
    bool valueOf(const std::string& name, std::int32_t& value) const;

    SPtr withModifiers(Context* context, int modifiers) const override;
    // An `MDLEnum` that keeps `self`, at the first enumerator's value.
    std::shared_ptr<Data> createValue(Context* context, const SPtr& self) const override;

private:
    const std::vector<Value> values_;
    const int predefinedKind_;
};

} // namespace IRay
} // namespace Qvx
