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

    // The renderer's predefined enum of the kind (1 or 2), converted and registered; null for another kind
    // (without asking the renderer) or when the renderer has none.
    static std::shared_ptr<MDLTypeEnum> predefined(Context* context, int predefinedKind);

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
