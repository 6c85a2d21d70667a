#pragma once

// A value that stands for a parameter of the definition, by index; it may know the referenced parameter's
// type. Its text is the index in decimal. One thread at a time.

#include "iray/src/Data.h"

#include <cstdint>

namespace Qvx {
namespace IRay {

class MDLParameterReference : public Data
{
public:
    MDLParameterReference(
        std::shared_ptr<Type> type, std::uint64_t index, std::shared_ptr<Type> referencedType = nullptr);

    // Of a new parameter-reference type without modifiers.
    static std::shared_ptr<MDLParameterReference> create(std::shared_ptr<Type> referencedType, std::uint64_t index);

    std::uint64_t index() const;
    void setIndex(std::uint64_t index);
    const std::shared_ptr<Type>& referencedType() const;
    void setReferencedType(std::shared_ptr<Type> referencedType);

    // Index 0; the referenced type stays.
    void reset() override;
    std::string toString() const override;
    // A decimal unsigned number; false, unchanged, without one, for a negative one or one beyond 64 bits.
    bool fromString(const std::string& text) override;
    // Keeps the index, not the referenced type.
    SPtr clone() const override;

private:
    std::uint64_t index_;
    std::shared_ptr<Type> referencedType_;
};

} // namespace IRay
} // namespace Qvx
