/*
 * Declares a type described by one element type and a count, from which its name, its component
 * queries and its default value follow. The static creators lead to the same constructor and
 * differ in how much of the element type and count they fix. Default values need a shared pointer
 * to the type, so `createValue` takes one beside the object itself.
 */
#pragma once

// An MDL vector type over an atomic element type, shared with every copy. Immutable once built; any thread.

#include "iray/src/MDLTypeCompound.h"

namespace Qvx {
namespace IRay {

class MDLTypeVector : public MDLTypeCompound
{
public:
    // A null element type is accepted here and is then also what `componentType` returns.
    MDLTypeVector(SPtr elementType, std::uint64_t size, int modifiers);

    static std::shared_ptr<MDLTypeVector> create(SPtr elementType, std::uint64_t size, int modifiers);
    // Over a new element type of the kind, without modifiers.
    static std::shared_ptr<MDLTypeVector> createBool(std::uint64_t size, int modifiers);
    static std::shared_ptr<MDLTypeVector> createInt(std::uint64_t size, int modifiers);
    static std::shared_ptr<MDLTypeVector> createFloat(std::uint64_t size, int modifiers);
    static std::shared_ptr<MDLTypeVector> createDouble(std::uint64_t size, int modifiers);
    // The fixed sizes run from 2 to 4 for each scalar kind; other sizes need the creators above.
    static std::shared_ptr<MDLTypeVector> createBool2(int modifiers);
    static std::shared_ptr<MDLTypeVector> createBool3(int modifiers);
    static std::shared_ptr<MDLTypeVector> createBool4(int modifiers);
    static std::shared_ptr<MDLTypeVector> createInt2(int modifiers);
    static std::shared_ptr<MDLTypeVector> createInt3(int modifiers);
    static std::shared_ptr<MDLTypeVector> createInt4(int modifiers);
    static std::shared_ptr<MDLTypeVector> createFloat2(int modifiers);
    static std::shared_ptr<MDLTypeVector> createFloat3(int modifiers);
    static std::shared_ptr<MDLTypeVector> createFloat4(int modifiers);
    static std::shared_ptr<MDLTypeVector> createDouble2(int modifiers);
    static std::shared_ptr<MDLTypeVector> createDouble3(int modifiers);
    static std::shared_ptr<MDLTypeVector> createDouble4(int modifiers);

    const SPtr& elementType() const;
    std::uint64_t size() const;

    std::uint64_t componentCount() const override;
    // Gives the same type object for every index, in range or not.
    SPtr componentType(int index) const override;

    // Leaves this type as it is and does not use the context.
    SPtr withModifiers(Context* context, int modifiers) const override;
    // An `MDLVector` that keeps `self`.
    std::shared_ptr<Data> createValue(Context* context, const SPtr& self) const override;

private:
    // The name was built from this and the size, so neither may change later.
    const SPtr elementType_;
    const std::uint64_t size_;
};

} // namespace IRay
} // namespace Qvx
