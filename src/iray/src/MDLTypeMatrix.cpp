/*
 * Describes a matrix by scalar element type, column count and row count, and derives its name from
 * the three. The create function accepts a column vector type as well and reduces it to its
 * element type, so the renderer's description and a copy with other modifiers can use the same
 * path. Its components are counted by column.
 */
#include "iray/src/MDLTypeMatrix.h"

#include "iray/src/MDLMatrix.h"
#include "iray/src/MDLTypeVector.h"
#include "iray/src/MdlNames.h"

namespace Qvx {
namespace IRay {

// With the simple element name float, 4 columns and 3 rows give float4x3: columns come first.
MDLTypeMatrix::MDLTypeMatrix(SPtr elementType, std::uint64_t columns, std::uint64_t rows, int modifiers)
    : MDLTypeCompound(mdlModuleDbName(mdlSimpleName(elementType ? elementType->name() : std::string())
                          + std::to_string(columns) + "x" + std::to_string(rows)),
        modifiers)
    , elementType_(std::move(elementType))
    , columns_(columns)
    , rows_(rows)
{
}

std::shared_ptr<MDLTypeMatrix> MDLTypeMatrix::create(
    const SPtr& columnOrElementType, std::uint64_t columns, std::uint64_t rows, int modifiers)
{
    // The cast is null for anything but a vector type, and the given type is then used as it is.
    const auto column = std::dynamic_pointer_cast<MDLTypeVector>(columnOrElementType);
    return std::make_shared<MDLTypeMatrix>(
        column ? column->elementType() : columnOrElementType, columns, rows, modifiers);
}

const Type::SPtr& MDLTypeMatrix::elementType() const
{
    return elementType_;
}

std::uint64_t MDLTypeMatrix::columns() const
{
    return columns_;
}

std::uint64_t MDLTypeMatrix::rows() const
{
    return rows_;
}

std::uint64_t MDLTypeMatrix::componentCount() const
{
    return columns_;
}

Type::SPtr MDLTypeMatrix::componentType(int) const
{
    return elementType_;
}

Type::SPtr MDLTypeMatrix::withModifiers(Context*, int modifiers) const
{
    // A scalar element type is not a vector, so create passes it on unchanged.
    return create(elementType_, columns_, rows_, modifiers);
}

std::shared_ptr<Data> MDLTypeMatrix::createValue(Context*, const SPtr& self) const
{
    return MDLMatrix::create(std::dynamic_pointer_cast<MDLTypeMatrix>(self));
}

} // namespace IRay
} // namespace Qvx
