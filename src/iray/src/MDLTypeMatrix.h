#pragma once

// An MDL matrix type: a scalar element type (not the column vector type), columns and rows. Immutable once
// built; any thread.

#include "iray/src/MDLTypeCompound.h"

namespace Qvx {
namespace IRay {

class MDLTypeMatrix : public MDLTypeCompound
{
public:
    MDLTypeMatrix(SPtr elementType, std::uint64_t columns, std::uint64_t rows, int modifiers);

    // Given a vector type (the renderer describes a matrix by its column type), the matrix keeps the vector's
    // element type; any other type is the element type itself.
    static std::shared_ptr<MDLTypeMatrix> create(
        const SPtr& columnOrElementType, std::uint64_t columns, std::uint64_t rows, int modifiers);

    const SPtr& elementType() const;
    std::uint64_t columns() const;
    std::uint64_t rows() const;

    // The column count; every component has the scalar element type.
    std::uint64_t componentCount() const override;
    SPtr componentType(int index) const override;

    SPtr withModifiers(Context* context, int modifiers) const override;
    // An `MDLMatrix` that keeps `self`.
    std::shared_ptr<Data> createValue(Context* context, const SPtr& self) const override;

private:
    const SPtr elementType_;
    const std::uint64_t columns_;
    const std::uint64_t rows_;
};

} // namespace IRay
} // namespace Qvx
