/*
 * Makes the default values of the types whose values refer to something else, and implements the
 * texture reference type. Most values are built with an empty name and share the asking type
 * object, so its modifiers stay visible through the value. A parameter reference takes an index in
 * place of a name, and a light profile gets a type of its own.
 */
#include "iray/src/MDLTypeReference.h"

#include "iray/src/MDLCall.h"
#include "iray/src/MDLParameterReference.h"
#include "iray/src/MDLReference.h"
#include "iray/src/MDLTypeParameterReference.h"

namespace Qvx {
namespace IRay {

namespace {

// The shape is an index into the table, so the order of the keywords matters: shape 2 is
// texture_cube. A shape outside 0 to 3 gets the plain keyword instead of reading past the table.
const char* textureKeyword(int shape)
{
    static const char* const keywords[] = { "texture_2d", "texture_3d", "texture_cube", "texture_ptex" };
    return shape >= 0 && shape < 4 ? keywords[shape] : "texture";
}

// Works for value classes that can be constructed from a type and a string; the type pointer is
// passed on, not copied into a new type.
template <class Value> std::shared_ptr<Data> unnamed(const Type::SPtr& type)
{
    return std::make_shared<Value>(type, std::string());
}

} // namespace

std::shared_ptr<Data> MDLTypeParameterReference::createValue(Context*, const SPtr& self) const
{
    return std::make_shared<MDLParameterReference>(self, 0);
}

std::shared_ptr<Data> MDLTypeCall::createValue(Context*, const SPtr& self) const
{
    return unnamed<MDLCall>(self);
}

MDLTypeTextureReference::MDLTypeTextureReference(int shape, int modifiers)
    : MDLTypeResource(mdlModuleDbName(textureKeyword(shape)), modifiers)
    , shape_(shape)
{
}

std::shared_ptr<MDLTypeTextureReference> MDLTypeTextureReference::create(int shape, int modifiers)
{
    return std::make_shared<MDLTypeTextureReference>(shape, modifiers);
}

int MDLTypeTextureReference::shape() const
{
    return shape_;
}

Type::SPtr MDLTypeTextureReference::withModifiers(Context*, int modifiers) const
{
    // The shape must be handed over, since both the keyword in the name and shape() come from it.
    return create(shape_, modifiers);
}

std::shared_ptr<Data> MDLTypeTextureReference::createValue(Context*, const SPtr& self) const
{
    return unnamed<MDLTextureReference>(self);
}

std::shared_ptr<Data> MDLTypeLightProfileReference::createValue(Context*, const SPtr&) const
{
    // Unlike its neighbours this ignores self, so the modifiers of the asking type do not reach
    // the value.
    return MDLLightProfileReference::create();
}

std::shared_ptr<Data> MDLTypeBSDFMeasurementReference::createValue(Context*, const SPtr& self) const
{
    return unnamed<MDLBSDFMeasurementReference>(self);
}

std::shared_ptr<Data> MDLTypeBSDF::createValue(Context*, const SPtr& self) const
{
    return unnamed<MDLBSDF>(self);
}

std::shared_ptr<Data> MDLTypeEDF::createValue(Context*, const SPtr& self) const
{
    return unnamed<MDLEDF>(self);
}

std::shared_ptr<Data> MDLTypeVDF::createValue(Context*, const SPtr& self) const
{
    return unnamed<MDLVDF>(self);
}

} // namespace IRay
} // namespace Qvx
