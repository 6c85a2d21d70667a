#pragma once

// An MDL matrix value: columns times rows float or double elements in column order (column c, row r at
// index c * rows + r), made sharing one new scalar type of their own. Its text joins the elements' texts
// with ";". One thread at a time.

#include "iray/src/CompoundData.h"

namespace Qvx {
namespace IRay {

class MDLTypeMatrix;

class MDLMatrix : public detail::CompoundData
{
public:
    explicit MDLMatrix(std::shared_ptr<MDLTypeMatrix> type);

    // Empty for an empty type.
    static std::shared_ptr<MDLMatrix> create(std::shared_ptr<MDLTypeMatrix> type);
    // Over a new element type without modifiers; empty unless both counts lie between 2 and 4.
    static std::shared_ptr<MDLMatrix> createFloat(std::uint64_t columns, std::uint64_t rows);
    static std::shared_ptr<MDLMatrix> createDouble(std::uint64_t columns, std::uint64_t rows);

    const std::shared_ptr<MDLTypeMatrix>& matrixType() const;
    std::uint64_t columnCount() const;
    std::uint64_t rowCount() const;
    std::uint64_t elementCount() const;

    // As for vectors: false without elements or at an element of another kind than the list's.
    bool getValues(std::vector<float>& values) const;
    bool getValues(std::vector<double>& values) const;
    bool setValues(const std::vector<float>& values);
    bool setValues(const std::vector<double>& values);

    std::string toString() const override;
    // As for vectors.
    bool fromString(const std::string& text) override;
    SPtr clone() const override;

private:
    const std::shared_ptr<MDLTypeMatrix> matrixType_;
};

} // namespace IRay
} // namespace Qvx
