#pragma once

// An MDL enum value: always the value of one of its type's enumerators (0 for a type without any). Its text
// is the value in decimal. One thread at a time.

#include "iray/src/Data.h"

#include <cstdint>

namespace Qvx {
namespace IRay {

class DataFactory;
class MDLTypeEnum;

class MDLEnum : public Data
{
public:
    explicit MDLEnum(std::shared_ptr<MDLTypeEnum> type);

    // At the first enumerator's value; empty for an empty type.
    static std::shared_ptr<MDLEnum> create(std::shared_ptr<MDLTypeEnum> type);
    // The enum type found by name (DataFactory::createEnum).
    static std::shared_ptr<MDLEnum> create(const DataFactory& factory, const std::string& enumTypeName);

    const std::shared_ptr<MDLTypeEnum>& enumType() const;
    std::int32_t value() const;
    // False, unchanged, for a value no enumerator has.
    bool setValue(std::int32_t value);
    // The first enumerator of exactly that name; false, unchanged, when there is none.
    bool setName(const std::string& name);
    // The first enumerator with the current value; false, `name` unchanged, when none has it.
    bool name(std::string& name) const;

    void reset() override;
    std::string toString() const override;
    // A decimal number that one of the enumerators has; false, unchanged, otherwise.
    bool fromString(const std::string& text) override;
    SPtr clone() const override;

private:
    const std::shared_ptr<MDLTypeEnum> enumType_;
    std::int32_t value_ = 0;
};

} // namespace IRay
} // namespace Qvx
