/*
 * Starts the library halfway through one test and checks what kind of attachment comes out for a
 * parameter type paired with the type attached to it. A first attachment is made before start()
 * and keeps its missing definition; the rest are made afterwards from a table of type pairs. Each
 * result is cast to the file texture and normal texture classes to see which one was chosen, then
 * asked for its parameter names, its MDL function and its float value. The order matters, because
 * the function definitions come from the standard modules, which are in place once start() has
 * run.
 */
#include "StandInFixture.h"
#include "iray/src/FunctionDefinition.h"
#include "iray/src/MDLModuleMgr.h"
#include "iray/src/MDLTypeAtomic.h"
#include "iray/src/MDLTypeColor.h"
#include "iray/src/MDLTypeReference.h"
#include "iray/src/MDLTypeVector.h"
#include "iray/src/ParameterAttachment.h"

namespace Qvx::IRay::testing {
namespace {

using ParameterAttachmentTest = StandInTest;

TEST_F(ParameterAttachmentTest, ColoursAndFloatsTakeFileTexturesNormalsTakeNormalTexturesOthersNone)
{
    // Made before the library has started, so before the standard modules are in: the function stays unknown.
    const ParameterAttachment::SPtr early
        = createParameterAttachment(context_, MDLTypeColor::create(0), MDLTypeTextureReference::create(0, 0));
    ASSERT_TRUE(early);
    EXPECT_FALSE(early->definition());
    start();
    // The manager is held weakly by the context, so it is locked here and kept for the whole test.
    // If mdl::base were missing, the definition checks in the loop would fail for an unrelated
    // reason, hence the assertion.
    const std::shared_ptr<MDLModuleMgr> modules = context_->mdlModuleMgr().lock();
    ASSERT_TRUE(modules && modules->module("mdl::base"));
    // The lookup is not repeated later: an attachment made too early stays without a definition
    // even though the module is now loaded.
    EXPECT_FALSE(early->definition());

    enum Kind
    {
        None,
        File,
        Normal
    };
    // One pair of types and the attachment expected for it. With None the factory must return
    // null, which also covers a null parameter type and an attached type that is no texture.
    struct Case
    {
        const char* label;
        Type::SPtr parameter;
        Type::SPtr attached;
        Kind kind;
    };
    const Type::SPtr texture2d = MDLTypeTextureReference::create(0, 0);
    const Case cases[] = {
        { "color", MDLTypeColor::create(0), texture2d, File },
        { "float", MDLTypeFloat::create(0), texture2d, File },
        { "uniform float", MDLTypeFloat::create(2), texture2d, File },
        { "float3", MDLTypeVector::createFloat(3, 0), texture2d, Normal },
        { "float3 from a 3-D texture", MDLTypeVector::createFloat(3, 0), MDLTypeTextureReference::create(1, 0), Normal },
        { "color from a cube texture", MDLTypeColor::create(0), MDLTypeTextureReference::create(2, 0), File },
        { "float2", MDLTypeVector::createFloat(2, 0), texture2d, None },
        { "float4", MDLTypeVector::createFloat(4, 0), texture2d, None },
        { "int3", MDLTypeVector::createInt(3, 0), texture2d, None },
        { "double3", MDLTypeVector::createDouble(3, 0), texture2d, None },
        { "bool", MDLTypeBoolean::create(0), texture2d, None },
        { "texture", texture2d, texture2d, None },
        { "color from a float", MDLTypeColor::create(0), MDLTypeFloat::create(0), None },
        { "no type", nullptr, texture2d, None },
    };
    for (const Case& c : cases) {
        const ParameterAttachment::SPtr made = ParameterAttachment::create(context_, c.parameter, c.attached);
        // Casting a null pointer gives null again, so the None rows pass through the same three
        // checks without a branch of their own.
        const auto file = std::dynamic_pointer_cast<ParameterAttachmentFileTexture>(made);
        const auto normal = std::dynamic_pointer_cast<ParameterAttachmentTangentSpaceNormalTexture>(made);
        EXPECT_EQ(bool(made), c.kind != None) << c.label;
        EXPECT_EQ(bool(file), c.kind == File) << c.label;
        EXPECT_EQ(bool(normal), c.kind == Normal) << c.label;
        if (c.kind == None)
            continue;
        const auto textured = std::dynamic_pointer_cast<ParameterAttachmentTexture>(made);
        ASSERT_TRUE(textured);
        EXPECT_EQ(textured->textureParameterName(), "texture");
        EXPECT_EQ(textured->coordinatesParameterName(), "uvw");
        ASSERT_TRUE(made->definition()) << c.label;
        // The opening parenthesis belongs to the prefix: a definition's name carries its parameter
        // types after it, and without the parenthesis a longer function name with the same
        // beginning would match too.
        const std::string function = c.kind == File ? "mdl::base::file_texture(" : "mdl::base::tangent_space_normal_texture(";
        EXPECT_EQ(made->definition()->name().compare(0, function.size(), function), 0) << made->definition()->name();
        // The start value is one that neither kind writes, so an untouched argument can be told
        // from a written one: a normal texture returns true and writes 1, a file texture returns
        // false and leaves -2.
        float value = -2.0f;
        EXPECT_EQ(textured->floatValue(value), c.kind == Normal) << c.label;
        EXPECT_EQ(value, c.kind == Normal ? 1.0f : -2.0f) << c.label;
        if (normal) {
            EXPECT_EQ(normal->flipTangentUParameterName(), "flip_tangent_u");
            EXPECT_EQ(normal->flipTangentVParameterName(), "flip_tangent_v");
        }
    }
}

} // namespace
} // namespace Qvx::IRay::testing
