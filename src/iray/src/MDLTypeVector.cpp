/*
 * Builds vector types from an element type and a component count, and derives their names from the
 * two. The helpers for a scalar kind make the element type and end in `create`; the fixed-size
 * ones just fill in the count. All components have the same type, so queries are answered from the
 * two stored values, and copies share the element type object.
 */
#include "iray/src/MDLTypeVector.h"

#include "iray/src/MDLTypeAtomic.h"
#include "iray/src/MDLVector.h"
#include "iray/src/MdlNames.h"

namespace Qvx {
namespace IRay {

// An element type named "float" and size 3 give "float3", which becomes "mdl::float3". The base is
// initialized before `elementType_`, so the name is read before the pointer is moved away. Without
// an element type the name is made from the size alone.
MDLTypeVector::MDLTypeVector(SPtr elementType, std::uint64_t size, int modifiers)
    : MDLTypeCompound(
        mdlModuleDbName((elementType ? elementType->name() : std::string()) + std::to_string(size)), modifiers)
    , elementType_(std::move(elementType))
    , size_(size)
{
}

std::shared_ptr<MDLTypeVector> MDLTypeVector::create(SPtr elementType, std::uint64_t size, int modifiers)
{
    return std::make_shared<MDLTypeVector>(std::move(elementType), size, modifiers);
}

std::shared_ptr<MDLTypeVector> MDLTypeVector::createBool(std::uint64_t size, int modifiers)
{
    // The modifiers apply to the vector; its element type gets 0.
    return create(MDLTypeBoolean::create(0), size, modifiers);
}

std::shared_ptr<MDLTypeVector> MDLTypeVector::createInt(std::uint64_t size, int modifiers)
{
    return create(MDLTypeInteger::create(0), size, modifiers);
}

std::shared_ptr<MDLTypeVector> MDLTypeVector::createFloat(std::uint64_t size, int modifiers)
{
    return create(MDLTypeFloat::create(0), size, modifiers);
}

std::shared_ptr<MDLTypeVector> MDLTypeVector::createDouble(std::uint64_t size, int modifiers)
{
    return create(MDLTypeDouble::create(0), size, modifiers);
}

// clang-format off
std::shared_ptr<MDLTypeVector> MDLTypeVector::createBool2(int modifiers) { return createBool(2, modifiers); }
std::shared_ptr<MDLTypeVector> MDLTypeVector::createBool3(int modifiers) { return createBool(3, modifiers); }
std::shared_ptr<MDLTypeVector> MDLTypeVector::createBool4(int modifiers) { return createBool(4, modifiers); }
std::shared_ptr<MDLTypeVector> MDLTypeVector::createInt2(int modifiers) { return createInt(2, modifiers); }
std::shared_ptr<MDLTypeVector> MDLTypeVector::createInt3(int modifiers) { return createInt(3, modifiers); }
std::shared_ptr<MDLTypeVector> MDLTypeVector::createInt4(int modifiers) { return createInt(4, modifiers); }
std::shared_ptr<MDLTypeVector> MDLTypeVector::createFloat2(int modifiers) { return createFloat(2, modifiers); }
std::shared_ptr<MDLTypeVector> MDLTypeVector::createFloat3(int modifiers) { return createFloat(3, modifiers); }
std::shared_ptr<MDLTypeVector> MDLTypeVector::createFloat4(int modifiers) { return createFloat(4, modifiers); }
std::shared_ptr<MDLTypeVector> MDLTypeVector::createDouble2(int modifiers) { return createDouble(2, modifiers); }
std::shared_ptr<MDLTypeVector> MDLTypeVector::createDouble3(int modifiers) { return createDouble(3, modifiers); }
std::shared_ptr<MDLTypeVector> MDLTypeVector::createDouble4(int modifiers) { return createDouble(4, modifiers); }
// clang-format on

const Type::SPtr& MDLTypeVector::elementType() const
{
    return elementType_;
}

std::uint64_t MDLTypeVector::size() const
{
    return size_;
}

std::uint64_t MDLTypeVector::componentCount() const
{
    return size_;
}

Type::SPtr MDLTypeVector::componentType(int) const
{
    // The index is not checked, so one past the size also yields the element type; callers take
    // the range from `componentCount`.
    return elementType_;
}

Type::SPtr MDLTypeVector::withModifiers(Context*, int modifiers) const
{
    // Going through the constructor again derives the same name, since element type and size are
    // unchanged.
    return create(elementType_, size_, modifiers);
}

std::shared_ptr<Data> MDLTypeVector::createValue(Context*, const SPtr& self) const
{
    // A `self` that is null or no vector type casts to null, for which `MDLVector::create` returns
    // null.
    return MDLVector::create(std::dynamic_pointer_cast<MDLTypeVector>(self));
}

} // namespace IRay
} // namespace Qvx
