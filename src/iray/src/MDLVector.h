#pragma once

// An MDL vector value: one scalar per component, made sharing one new scalar type of their own (not the
// vector type's element type object). Its text joins the components' texts with ";". One thread at a time.

#include "iray/src/CompoundData.h"

namespace Qvx {
namespace IRay {

class MDLTypeVector;

class MDLVector : public detail::CompoundData
{
public:
    explicit MDLVector(std::shared_ptr<MDLTypeVector> type);

    // Empty for an empty type.
    static std::shared_ptr<MDLVector> create(std::shared_ptr<MDLTypeVector> type);
    // A float3 whose components are these numbers, each of a new float type.
    static std::shared_ptr<MDLVector> createFloat3(float x, float y, float z);
    // Over a new element type of the kind without modifiers.
    static std::shared_ptr<MDLVector> createBool(std::uint64_t size);
    static std::shared_ptr<MDLVector> createInt(std::uint64_t size);
    static std::shared_ptr<MDLVector> createFloat(std::uint64_t size);
    static std::shared_ptr<MDLVector> createDouble(std::uint64_t size);

    const std::shared_ptr<MDLTypeVector>& vectorType() const;

    // False without components or at a component of another kind than the list's.
    bool getValues(std::vector<bool>& values) const;
    bool getValues(std::vector<std::int32_t>& values) const;
    bool getValues(std::vector<float>& values) const;
    bool getValues(std::vector<double>& values) const;
    // Also false, unchanged, for a list of another length than the component count.
    bool setValues(const std::vector<bool>& values);
    bool setValues(const std::vector<std::int32_t>& values);
    bool setValues(const std::vector<float>& values);
    bool setValues(const std::vector<double>& values);

    std::string toString() const override;
    // As many ";"-separated parts as components (a trailing ";" adds none); false, unchanged, for another
    // count; a failing part leaves the components before it set.
    bool fromString(const std::string& text) override;
    SPtr clone() const override;

private:
    const std::shared_ptr<MDLTypeVector> vectorType_;
};

} // namespace IRay
} // namespace Qvx
