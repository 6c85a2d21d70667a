#pragma once

// An MDL struct type: its fields in declaration order, sharing their type objects. Immutable once built; any
// thread. The context is kept for the default value, which makes its fields through the context's factory.

#include "iray/src/MDLTypeCompound.h"

#include <vector>

namespace Qvx {
namespace IRay {

class MDLTypeStruct : public MDLTypeCompound
{
public:
    struct Field
    {
        // Empty when no type could be made for the field.
        SPtr type;
        std::string name;
    };

    // 0 user-defined; 1 to 5 the renderer's predefined structs 0 to 4 (5 the material); 6 any other one.
    MDLTypeStruct(Context* context, std::string name, std::vector<Field> fields, int predefinedKind, int modifiers);

    // The renderer's predefined struct of the kind (1 to 5), converted and registered, or a copy of it when
    // other modifiers are asked; null when the renderer has none.
    static std::shared_ptr<MDLTypeStruct> predefined(Context* context, int predefinedKind, int modifiers);

    Context* context() const;
    const std::vector<Field>& fields() const;
    // Throws std::out_of_range at or past the field count.
    const Field& field(std::size_t index) const;
    int predefinedKind() const;
    // The first field of exactly that name, -1 when none.
    int fieldIndex(const std::string& name) const;

    std::uint64_t componentCount() const override;
    // Empty outside the fields.
    SPtr componentType(int index) const override;

    SPtr withModifiers(Context* context, int modifiers) const override;
    // An `MDLStruct` that keeps `self`, one default value per field.
    std::shared_ptr<Data> createValue(Context* context, const SPtr& self) const override;

private:
    Context* const context_;
    const std::vector<Field> fields_;
    const int predefinedKind_;
};

} // namespace IRay
} // namespace Qvx
