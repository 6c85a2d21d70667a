/*
 * Describes an array type by its element type and either a number or a symbol for its size. A size
 * of -1 marks the deferred form, and isDeferred, componentCount and withModifiers depend on that
 * sign. The name is built from the element's name and the size text, so both are needed before the
 * base is constructed.
 */
#include "iray/src/MDLTypeArray.h"

#include "iray/src/DataFactory.h"
#include "iray/src/MDLArray.h"
#include "iray/src/MdlNames.h"

namespace Qvx {
namespace IRay {

namespace {

// An element named mdl::float with size 3 passes mdl::float[3] on; an empty symbol leaves the
// brackets empty, and a null element leaves only the brackets.
std::string arrayName(const Type::SPtr& elementType, const std::string& size)
{
    return mdlModuleDbName((elementType ? elementType->name() : std::string()) + "[" + size + "]");
}

} // namespace

// The name is made from elementType before the member initialiser moves it, since the base is
// constructed first.
MDLTypeArray::MDLTypeArray(SPtr elementType, std::int32_t size, int modifiers)
    : MDLTypeCompound(arrayName(elementType, std::to_string(size)), modifiers)
    , elementType_(std::move(elementType))
    , size_(size)
{
}

MDLTypeArray::MDLTypeArray(SPtr elementType, std::string sizeSymbol, int modifiers)
    : MDLTypeCompound(arrayName(elementType, sizeSymbol), modifiers)
    , elementType_(std::move(elementType))
    , size_(-1)
    , sizeSymbol_(std::move(sizeSymbol))
{
}

std::shared_ptr<MDLTypeArray> MDLTypeArray::createImmediate(SPtr elementType, std::int32_t size, int modifiers)
{
    return std::make_shared<MDLTypeArray>(std::move(elementType), size, modifiers);
}

std::shared_ptr<MDLTypeArray> MDLTypeArray::createDeferred(SPtr elementType, int modifiers)
{
    return std::make_shared<MDLTypeArray>(std::move(elementType), std::string(), modifiers);
}

const Type::SPtr& MDLTypeArray::elementType() const
{
    return elementType_;
}

std::int32_t MDLTypeArray::size() const
{
    return size_;
}

bool MDLTypeArray::isDeferred() const
{
    return size_ < 0;
}

const std::string& MDLTypeArray::sizeSymbol() const
{
    return sizeSymbol_;
}

std::uint64_t MDLTypeArray::componentCount() const
{
    // Without the test, -1 would turn into the largest 64-bit count.
    return isDeferred() ? 0 : static_cast<std::uint64_t>(size_);
}

Type::SPtr MDLTypeArray::componentType(int) const
{
    return elementType_;
}

Type::SPtr MDLTypeArray::withModifiers(Context*, int modifiers) const
{
    // Uses the constructor directly because createDeferred would replace the symbol with an empty
    // one.
    if (isDeferred())
        return std::make_shared<MDLTypeArray>(elementType_, sizeSymbol_, modifiers);
    return createImmediate(elementType_, size_, modifiers);
}

std::shared_ptr<Data> MDLTypeArray::createValue(Context* context, const SPtr& self) const
{
    return MDLArray::create(DataFactory(context), self);
}

} // namespace IRay
} // namespace Qvx
