/*
 * Chooses the MDL function that turns a texture into a value of a parameter's type, and supplies
 * the argument names for calling it. The factory tests the two runtime types and makes one of two
 * subclasses. Each subclass constructor looks its function up once through the context and passes
 * it to the base, which keeps it unchanged from then on. The argument names are fixed strings and
 * do not depend on whether that lookup succeeded.
 */
#include "iray/src/ParameterAttachment.h"

#include "iray/src/Context.h"
#include "iray/src/FunctionDefinitionMgr.h"
#include "iray/src/MDLTypeAtomic.h"
#include "iray/src/MDLTypeColor.h"
#include "iray/src/MDLTypeReference.h"
#include "iray/src/MDLTypeVector.h"
#include "iray/src/MdlNames.h"

namespace Qvx {
namespace IRay {

namespace {

// A null context or an expired manager gives null, so an attachment can exist without a function
// and users must test its definition. The locked pointer keeps the manager alive during the
// lookup.
std::shared_ptr<FunctionDefinition> firstOverload(Context* context, const char* name)
{
    const std::shared_ptr<FunctionDefinitionMgr> definitions
        = context ? context->functionDefinitionMgr().lock() : nullptr;
    return definitions ? definitions->getFirstOverload(mdlModuleDbName(name)) : nullptr;
}

} // namespace

ParameterAttachment::ParameterAttachment(std::shared_ptr<FunctionDefinition> definition)
    : definition_(std::move(definition))
{
}

ParameterAttachment::~ParameterAttachment() = default;

const std::shared_ptr<FunctionDefinition>& ParameterAttachment::definition() const
{
    return definition_;
}

ParameterAttachment::SPtr ParameterAttachment::create(
    Context* context, const Type::SPtr& parameterType, const Type::SPtr& attachedType)
{
    // A null attached type fails this cast too and gives no attachment.
    if (!std::dynamic_pointer_cast<MDLTypeTextureReference>(attachedType))
        return nullptr;
    if (std::dynamic_pointer_cast<MDLTypeColor>(parameterType) || std::dynamic_pointer_cast<MDLTypeFloat>(parameterType))
        return std::make_shared<ParameterAttachmentFileTexture>(context);
    const auto vector = std::dynamic_pointer_cast<MDLTypeVector>(parameterType);
    // The vector must have exactly three components of float type; a float2 or float4 falls
    // through to null.
    if (vector && vector->componentCount() == 3 && std::dynamic_pointer_cast<MDLTypeFloat>(vector->elementType()))
        return std::make_shared<ParameterAttachmentTangentSpaceNormalTexture>(context);
    return nullptr;
}

ParameterAttachmentTexture::~ParameterAttachmentTexture() = default;

bool ParameterAttachmentTexture::floatValue(float&) const
{
    return false;
}

ParameterAttachmentFileTexture::ParameterAttachmentFileTexture(Context* context)
    : ParameterAttachmentTexture(firstOverload(context, "mdl::base::file_texture"))
{
}

ParameterAttachmentFileTexture::~ParameterAttachmentFileTexture() = default;

std::string ParameterAttachmentFileTexture::textureParameterName() const
{
    return "texture";
}

std::string ParameterAttachmentFileTexture::coordinatesParameterName() const
{
    return "uvw";
}

ParameterAttachmentTangentSpaceNormalTexture::ParameterAttachmentTangentSpaceNormalTexture(Context* context)
    : ParameterAttachmentTexture(firstOverload(context, "mdl::base::tangent_space_normal_texture"))
{
}

ParameterAttachmentTangentSpaceNormalTexture::~ParameterAttachmentTangentSpaceNormalTexture() = default;

std::string ParameterAttachmentTangentSpaceNormalTexture::textureParameterName() const
{
    return "texture";
}

std::string ParameterAttachmentTangentSpaceNormalTexture::coordinatesParameterName() const
{
    return "uvw";
}

// Unlike the base version, this one writes 1.0 and returns true, so a caller can tell from the
// result whether there is a factor to pass.
bool ParameterAttachmentTangentSpaceNormalTexture::floatValue(float& value) const
{
    value = 1.0f;
    return true;
}

std::string ParameterAttachmentTangentSpaceNormalTexture::flipTangentUParameterName() const
{
    return "flip_tangent_u";
}

std::string ParameterAttachmentTangentSpaceNormalTexture::flipTangentVParameterName() const
{
    return "flip_tangent_v";
}

} // namespace IRay
} // namespace Qvx
