#pragma once

// How a painted texture reaches a material parameter whose type is not itself a texture: through an MDL
// function that samples the texture and returns the parameter's type. An attachment names that function and
// its argument names; the scene layer makes the call and binds the texture and coordinates to it. Immutable
// once made (the function is looked up once: one made before the standard modules are in has none); used on
// the thread that drives the integration.

#include "iray/src/Type.h"

#include <memory>
#include <string>

namespace Qvx {
namespace IRay {

class Context;
class FunctionDefinition;

class ParameterAttachment
{
public:
    using SPtr = std::shared_ptr<ParameterAttachment>;

    explicit ParameterAttachment(std::shared_ptr<FunctionDefinition> definition);
    virtual ~ParameterAttachment();
    ParameterAttachment(const ParameterAttachment&) = delete;
    ParameterAttachment& operator=(const ParameterAttachment&) = delete;

    // The feeding function; null when it is not in the database.
    const std::shared_ptr<FunctionDefinition>& definition() const;

    // The attachment of a parameter of `parameterType` fed with a value of `attachedType`: a colour or float
    // parameter takes a file texture, a float3 one a tangent-space normal texture, both only from a texture
    // reference (of any shape). Null for every other pair. Modifiers are not looked at.
    static SPtr create(Context* context, const Type::SPtr& parameterType, const Type::SPtr& attachedType);

private:
    const std::shared_ptr<FunctionDefinition> definition_;
};

// An attachment whose function samples a texture.
class ParameterAttachmentTexture : public ParameterAttachment
{
public:
    using ParameterAttachment::ParameterAttachment;
    ~ParameterAttachmentTexture() override;

    virtual std::string textureParameterName() const = 0;
    virtual std::string coordinatesParameterName() const = 0;
    // The attachment's fixed float argument, when it has one (else `value` is left as it is).
    virtual bool floatValue(float& value) const;
};

// "mdl::base::file_texture" for colour and float parameters.
class ParameterAttachmentFileTexture : public ParameterAttachmentTexture
{
public:
    explicit ParameterAttachmentFileTexture(Context* context);
    ~ParameterAttachmentFileTexture() override;

    std::string textureParameterName() const override;
    std::string coordinatesParameterName() const override;
};

// "mdl::base::tangent_space_normal_texture" for normals, with its factor 1.0 and its flip arguments.
class ParameterAttachmentTangentSpaceNormalTexture : public ParameterAttachmentTexture
{
public:
    explicit ParameterAttachmentTangentSpaceNormalTexture(Context* context);
    ~ParameterAttachmentTangentSpaceNormalTexture() override;

    std::string textureParameterName() const override;
    std::string coordinatesParameterName() const override;
    bool floatValue(float& value) const override;
    std::string flipTangentUParameterName() const;
    std::string flipTangentVParameterName() const;
};

inline ParameterAttachment::SPtr createParameterAttachment(
    Context* context, const Type::SPtr& parameterType, const Type::SPtr& attachedType)
{
    return ParameterAttachment::create(context, parameterType, attachedType);
}

} // namespace IRay
} // namespace Qvx
