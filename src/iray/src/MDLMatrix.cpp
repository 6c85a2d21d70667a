/*
 * Builds a flat list of scalar elements from a matrix type and hands value access, text and
 * copying to the shared component list. The type supplies both dimensions, so the element count is
 * fixed at construction. The float and double factories build the type first and then use the same
 * `create` as other callers.
 */
#include "iray/src/MDLMatrix.h"

#include "iray/src/FileUtils.h"
#include "iray/src/MDLTypeAtomic.h"
#include "iray/src/MDLTypeMatrix.h"

namespace Qvx {
namespace IRay {

namespace {

// Bounds the two factories below only; `create` takes the dimensions of its type unchecked.
bool shorthandSize(std::uint64_t count)
{
    return count >= 2 && count <= 4;
}

} // namespace

MDLMatrix::MDLMatrix(std::shared_ptr<MDLTypeMatrix> type)
    : CompoundData(type)
    , matrixType_(std::move(type))
{
    // `elementCount` reads `matrixType_`, which is already initialized here. Without a type there
    // are no elements, and both dimensions read as 0.
    if (matrixType_)
        components_.items = detail::scalarComponents(matrixType_->elementType(), elementCount(), true);
}

std::shared_ptr<MDLMatrix> MDLMatrix::create(std::shared_ptr<MDLTypeMatrix> type)
{
    if (!type)
        return nullptr;
    return std::make_shared<MDLMatrix>(std::move(type));
}

std::shared_ptr<MDLMatrix> MDLMatrix::createFloat(std::uint64_t columns, std::uint64_t rows)
{
    if (!shorthandSize(columns) || !shorthandSize(rows))
        return nullptr;
    return create(MDLTypeMatrix::create(MDLTypeFloat::create(0), columns, rows, 0));
}

std::shared_ptr<MDLMatrix> MDLMatrix::createDouble(std::uint64_t columns, std::uint64_t rows)
{
    if (!shorthandSize(columns) || !shorthandSize(rows))
        return nullptr;
    return create(MDLTypeMatrix::create(MDLTypeDouble::create(0), columns, rows, 0));
}

const std::shared_ptr<MDLTypeMatrix>& MDLMatrix::matrixType() const
{
    return matrixType_;
}

std::uint64_t MDLMatrix::columnCount() const
{
    return matrixType_ ? matrixType_->columns() : 0;
}

std::uint64_t MDLMatrix::rowCount() const
{
    return matrixType_ ? matrixType_->rows() : 0;
}

// Three columns of two rows give 6 elements; column 2, row 1 is at index 2 * 2 + 1 = 5, the last.
std::uint64_t MDLMatrix::elementCount() const
{
    return columnCount() * rowCount();
}

// clang-format off
bool MDLMatrix::getValues(std::vector<float>& values) const { return components_.get(values); }
bool MDLMatrix::getValues(std::vector<double>& values) const { return components_.get(values); }
bool MDLMatrix::setValues(const std::vector<float>& values) { return components_.setAll(values); }
bool MDLMatrix::setValues(const std::vector<double>& values) { return components_.setAll(values); }
// clang-format on

std::string MDLMatrix::toString() const
{
    return components_.joined();
}

bool MDLMatrix::fromString(const std::string& text)
{
    // Parts follow the storage order, one column after another, not row by row.
    return components_.fromParts(splitString(text, ';', false));
}

Data::SPtr MDLMatrix::clone() const
{
    // Empty when this matrix has no type. Otherwise the copy shares the matrix type and gets
    // elements of its own, which then take over the contents.
    const std::shared_ptr<MDLMatrix> copy = create(matrixType_);
    if (copy)
        copy->components_.cloneFrom(components_);
    return copy;
}

} // namespace IRay
} // namespace Qvx
