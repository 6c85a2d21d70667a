#pragma once

// An MDL struct value: one component per field of its type, in the type's order, made through a data factory
// over the kept context, which the value must not outlive. Its text is every component's text in "[" and
// "]". One thread at a time.

#include "iray/src/CompoundData.h"

namespace Qvx {
namespace IRay {

class Context;
class DataFactory;
class MDLTypeStruct;

class MDLStruct : public detail::CompoundData
{
public:
    MDLStruct(Context* context, std::shared_ptr<MDLTypeStruct> type);

    // Keeps the factory's context; empty when the type is no struct type.
    static std::shared_ptr<MDLStruct> create(const DataFactory& factory, const std::shared_ptr<Type>& type);

    Context* context() const;
    const std::shared_ptr<MDLTypeStruct>& structType() const;
    // The component of the first field of that name; empty when the type has none.
    SPtr field(const std::string& name) const;

    std::string toString() const override;
    // One bracket group per field; false, unchanged, for another count; a failing group leaves the
    // components before it set.
    bool fromString(const std::string& text) override;
    SPtr clone() const override;

private:
    Context* const context_;
    const std::shared_ptr<MDLTypeStruct> structType_;
};

} // namespace IRay
} // namespace Qvx
