/*
 * Shows one texture of a set on the meshes and answers the visibility pass for the same view. The
 * setters only store values in Impl_; prepare() copies them into a fresh Binding, adds the frame's
 * matrices, pixel rectangle, sampler and tile data, and gives the item a program and a uniform
 * setter for its technique. That setter reads the Binding when the item is drawn, so a setting
 * changed after prepare() reaches the next prepared item, not this one. The texture set itself is
 * held by plain pointer and must stay alive until then.
 */
#include "renderer/src/SoloMaterial.h"

#include "oglutils/src/OglStates.h"
#include "renderer/src/BlitCompositor.h"
#include "renderer/src/Compositor.h"
#include "renderer/src/DrawParameters.h"
#include "renderer/src/MeshMaterialUniforms.h"
#include "renderer/src/OutputConversion.h"
#include "renderer/src/RenderableEntity.h"
#include "renderer/src/RenderableMeshes.h"
#include "renderer/src/TexturesBinder.h"

#include <Eigen/LU>
#include <climits>

namespace Qvx {

const QString SoloMaterial::kComposedNormal = QStringLiteral("compositedNormal");

namespace {

using Key = TexturesGroup::Key;
using DocumentKey = TexturesGroup::DocumentChannelKey;

// Channel types, numbered as in the cases of isColorChannel(). Both build the lookup keys of the
// composed normal; the normal one also tells whether the shown channel is a normal map.
constexpr int kHeightChannel = 2;
constexpr int kNormalChannel = 0x400000;
const Key kMeshNormal = TexturesGroup::AdditionalKeys::Normal;
const Key kSelection = TexturesGroup::AdditionalKeys::Selection;

// Two kinds of values share this struct: those the setters keep between frames, and those
// prepare() overwrites in its copy (matrix, camera, texture view flag, pixel bounds, sampler). The
// second kind stays at its defaults in the material's own instance.
struct MaterialParameters
{
    // 0 means no selection, 2 a selection being edited, and other values a selection that is not
    // being edited.
    int32_t selectionState = 0;
    Key channel = kMeshNormal;
    bool enableColors = true;
    Eigen::Vector3f negativeColor { 1.0f, 0.0f, 0.0f };
    Eigen::Vector3f positiveColor { 0.0f, 1.0f, 0.0f };
    float colorScale = 1.0f;
    bool unlit = false;
    bool useCheckerboard = true;
    Eigen::Matrix4f mvp = Eigen::Matrix4f::Identity();
    bool isTextureView = false;
    Eigen::Vector3f cameraPos = Eigen::Vector3f::Zero();
    int32_t normalBlendingMode = 2;
    int32_t normalYInverted = 0;
    // Inverted bounds stand for an empty rectangle. prepare() has to replace them before the size
    // is taken, since INT_MIN - INT_MAX overflows an int.
    Eigen::Vector2i pixelMin { INT_MAX, INT_MAX };
    Eigen::Vector2i pixelMax { INT_MIN, INT_MIN };
    K7Renderer::SamplerSettings sampler;

    EIGEN_MAKE_ALIGNED_OPERATOR_NEW
};

// What one item's setter reads: the material's values of its frame.
struct Binding
{
    MaterialParameters parameters;
    RenderableMeshesMaterial::SVTUVTileIndexDesc uvTile;
    // Not owned, and may be null: the colour pass then sets no texture uniforms.
    const TexturesGroup* textures = nullptr;

    EIGEN_MAKE_ALIGNED_OPERATOR_NEW
};

// Only document channels can count as colour. Mesh maps and string keys, the composed normal among
// them, return false and are handled as linear data.
bool isColorChannel(const Key& key)
{
    const auto* channel = std::get_if<DocumentKey>(&key);
    if (!channel)
        return false;
    switch (channel->channelType) {
    case 1: // base colour
    case 4: // specular
    case 16: // emissive
    case 1024: // transmissive
    case 0x1000000: // diffuse
        return true;
    default:
        return false;
    }
}

// Shared by both passes: the visibility pass has to see the same positions, tile and sampler
// settings as the colour pass, or the tiles it reports would not match those on screen.
void setUvTileAndCamera(const Binding& b, OglUtils::OglProgram::Binder& binder, K7Renderer::TexturesBinder& textures)
{
    OglUtils::setMat4(binder.uniform("mvp_matrix"), b.parameters.mvp.data());
    OglUtils::setInt(binder.uniform("isTextureView"), b.parameters.isTextureView ? 1 : 0);
    K7Renderer::setUvTileUniforms(binder, textures, b.uvTile, b.parameters.sampler);
}

void setColorPassUniforms(const Binding& b, OglUtils::OglProgram::Binder& binder, K7Renderer::TexturesBinder& textures,
    const K7Renderer::RendererParameters& rp)
{
    const MaterialParameters& p = b.parameters;
    setUvTileAndCamera(b, binder, textures);
    OglUtils::setVec3(binder.uniform("camera_pos"), p.cameraPos.data());

    const bool isMeshNormal = p.channel == kMeshNormal;
    const auto* named = std::get_if<QString>(&p.channel);
    const bool isComposed = named && *named == SoloMaterial::kComposedNormal;
    const auto* document = std::get_if<DocumentKey>(&p.channel);
    const bool isChannelNormal = document && document->channelType == kNormalChannel;
    // The mesh normal map is shown unlit and at scale 1 whatever setLit() and setColorScale() were
    // given; other keys follow the settings.
    OglUtils::setInt(binder.uniform("is_mode_unlit"), isMeshNormal || p.unlit ? 1 : 0);
    OglUtils::setFloat(binder.uniform("color_scale"), isMeshNormal ? 1.0f : p.colorScale);

    // Colour channels hold sRGB-encoded values to show as they are, the others linear data: each is converted
    // where the target would otherwise show it wrongly.
    const int32_t notColour = isColorChannel(p.channel) ? 0 : 1;
    const int32_t outputMode = K7Renderer::outputConversionMode(rp);
    // A colour channel has notColour 0, so it gets method 1 when outputMode is 0 and none
    // otherwise. A data channel has notColour 1, so it gets method 2 when outputMode is 1 and none
    // otherwise.
    OglUtils::setInt(binder.uniform("output_conversion_method"), outputMode == notColour ? notColour + 1 : 0);
    OglUtils::setInt(binder.uniform("dither"), outputMode != K7Renderer::LinearTarget ? 1 : 0);

    // Pass parameters may be absent; the offset is then that of frame 0.
    const int32_t frameIndex = rp.passParameters ? rp.passParameters->frameIndex : 0;
    const Eigen::Vector2f size = (p.pixelMax - p.pixelMin).cast<float>();
    const Eigen::Vector2f offset = K7Renderer::subpixelOffset(frameIndex, size.x(), size.y());
    OglUtils::setVec2(binder.uniform("pixel_offset"), offset.data());
    OglUtils::setInt(binder.uniform("has_selection"), p.selectionState != 0 ? 1 : 0);
    OglUtils::setInt(binder.uniform("selection_is_edited"), p.selectionState == 2 ? 1 : 0);

    // Everything set so far holds without textures. What follows needs the set, either for binding
    // or for the format of the shown texture.
    if (!b.textures)
        return;
    const TexturesGroup& group = *b.textures;
    const float yCoeff = p.normalYInverted != 0 ? -1.0f : 1.0f;
    // Describes the texture whose format decides the colouring below; for the composed normal that
    // is the mesh normal map, not the height or normal channel.
    OglUtils::OglTextureDesc shown;
    if (isComposed) {
        shown = K7Renderer::bindSparseSampler(
            binder, textures, "base_normal_texture", group.texture(kMeshNormal), p.sampler);
        const Key heightKey = DocumentKey { QString(), kHeightChannel };
        const Key normalKey = DocumentKey { QString(), kNormalChannel };
        K7Renderer::bindSparseSampler(binder, textures, "height_texture", group.texture(heightKey), p.sampler);
        K7Renderer::bindSparseSampler(binder, textures, "normal_texture", group.texture(normalKey), p.sampler);
        OglUtils::setFloat(binder.uniform("base_normal_y_coeff"), yCoeff);
        // The height and normal channels are optional layers. Their samplers are bound either way,
        // so these flags tell the shader whether each one is really in the set.
        OglUtils::setInt(binder.uniform("height_texture.is_set"), group.contains(heightKey) ? 1 : 0);
        OglUtils::setInt(binder.uniform("normal_texture.is_set"), group.contains(normalKey) ? 1 : 0);
        OglUtils::setInt(binder.uniform("normal_blending_mode"), p.normalBlendingMode);
    } else {
        shown = K7Renderer::bindSparseSampler(binder, textures, "diffuse_tex", group.texture(p.channel), p.sampler);
    }
    OglUtils::setInt(binder.uniform("is_channel_normal"), isChannelNormal ? 1 : 0);
    // The same sign goes to the shown texture and, in the composed case, to the mesh normal map,
    // so both flip their green axis together.
    OglUtils::setFloat(binder.uniform("normal_y_coeff"), yCoeff);

    const OglUtils::OglFormatInfo format = OglUtils::internalFormatInfo(shown.internalFormat);
    const bool signedFloat = format.type == GL_FLOAT || format.type == GL_HALF_FLOAT;
    // The two-colour display is for float formats without four components. A one-component
    // half-float texture with colours enabled runs from negativeColor to positiveColor; an 8-bit
    // one gets black and white, which leaves its values grey.
    const bool colors = signedFloat && format.count != 4 && p.enableColors;
    const Eigen::Vector3f negative = colors ? p.negativeColor : Eigen::Vector3f::Zero();
    const Eigen::Vector3f positive = colors ? p.positiveColor : Eigen::Vector3f::Ones();
    OglUtils::setInt(binder.uniform("is_color"), format.count == 4 ? 1 : 0);
    OglUtils::setVec3(binder.uniform("negative_color"), negative.data());
    OglUtils::setVec3(binder.uniform("positive_color"), positive.data());
    // Two components (value and alpha) and four (RGBA) carry alpha; one and three do not.
    OglUtils::setInt(binder.uniform("has_alpha"), format.count % 2 == 0 ? 1 : 0);
    OglUtils::setInt(binder.uniform("use_checkerboard"), p.useCheckerboard ? 1 : 0);
    OglUtils::setInt(binder.uniform("combine_normal"), isComposed ? 1 : 0);
    K7Renderer::setMaterialLodMaskUniforms(binder, textures, b.uvTile, false);
    // Bound even when has_selection is 0.
    K7Renderer::bindSparseSampler(binder, textures, "selection_tex", group.texture(kSelection), p.sampler);
}

void setVisibilityUniforms(const Binding& b, OglUtils::OglProgram::Binder& binder, K7Renderer::TexturesBinder& textures)
{
    setUvTileAndCamera(b, binder, textures);
    // The visibility library's own names.
    OglUtils::setUInt(binder.uniform("qvx_uvtile_index"), b.uvTile.uvTileIndex);
    OglUtils::setUVec2(binder.uniform("qvx_visibility_size_log2"), b.uvTile.visibilitySizeLog2.data());
    const std::pair<int32_t, int32_t> indices = b.uvTile.uvTileIndices({ 0, 0 });
    const GLint v[2] = { indices.first, indices.second };
    OglUtils::setIVec2(binder.uniform("qvx_uvtile_indices"), v);
}

// The defines are passed on by address, so they live in a function static, built on the first call
// and kept until the program ends.
const OGLHelpers::ShaderDefines& soloDefines()
{
    static const OGLHelpers::ShaderDefines defines { { "QUICK_MASK_COLOR", "vec4(0.0, 0.0, 0.0, 0.8)" } };
    return defines;
}

} // namespace

struct SoloMaterial::Impl_
{
    // Indexed by the RenderTechnique value. prepare() turns down other techniques before indexing,
    // so only the Shading and Visibility slots get filled.
    std::array<const OglUtils::OglProgram*, 6> programs {};
    MaterialParameters parameters;
};

SoloMaterial::SoloMaterial()
    : impl_(std::make_unique<Impl_>())
{
}

SoloMaterial::~SoloMaterial() = default;

void SoloMaterial::setSelectionState(int32_t state)
{
    impl_->parameters.selectionState = state;
}

void SoloMaterial::setChannel(const TexturesGroup::Key& channel)
{
    impl_->parameters.channel = channel;
}

void SoloMaterial::setEnableColors(int32_t enable)
{
    impl_->parameters.enableColors = enable != 0;
}

void SoloMaterial::setNegativeColor(const std::array<float, 3>& color)
{
    impl_->parameters.negativeColor = Eigen::Vector3f(color[0], color[1], color[2]);
}

void SoloMaterial::setPositiveColor(const std::array<float, 3>& color)
{
    impl_->parameters.positiveColor = Eigen::Vector3f(color[0], color[1], color[2]);
}

void SoloMaterial::setColorScale(float scale)
{
    impl_->parameters.colorScale = scale;
}

void SoloMaterial::setLit(bool lit)
{
    // Stored inverted, as the shader's uniform asks for unlit.
    impl_->parameters.unlit = !lit;
}

void SoloMaterial::setUseCheckerboard(bool use)
{
    impl_->parameters.useCheckerboard = use;
}

void SoloMaterial::setNormalBlendingMode(int32_t mode)
{
    impl_->parameters.normalBlendingMode = mode;
}

void SoloMaterial::setNormalYInverted(int32_t inverted)
{
    impl_->parameters.normalYInverted = inverted;
}

bool SoloMaterial::prepare(K7Renderer::RenderItem& item, int32_t&, const K7Renderer::DrawParameters& parameters,
    K7Renderer::RenderTechnique technique, const TexturesGroup* textures, const RenderableMeshesDrawContext& context,
    OglUtils::OglContextData& glContext)
{
    if (technique != K7Renderer::Shading && technique != K7Renderer::Visibility)
        return false;
    // A reference to the slot, so the load below fills the cache directly. A failed load leaves it
    // null and the next call tries again.
    const OglUtils::OglProgram*& program = impl_->programs[size_t(technique)];
    if (!program) {
        K7Renderer::initRendererResources();
        program = technique == K7Renderer::Shading
            ? K7Renderer::loadRenderableProgram(QStringLiteral("solo-view"), glContext, &soloDefines())
            : K7Renderer::loadRenderableProgram(QStringLiteral("visibility-render"), glContext);
        if (!program)
            return false;
    }

    // One new Binding per call keeps items apart when the material is prepared for several meshes
    // or techniques in a frame. The setters share its ownership, so it lives as long as the last
    // copy of the item's setter.
    auto binding = std::make_shared<Binding>();
    MaterialParameters& p = binding->parameters;
    p = impl_->parameters;
    const K7Renderer::Camera& camera = parameters.camera;
    // Applied right to left: model to world, world to view, view to clip space.
    p.mvp = camera.projection * camera.view * parameters.transform;
    p.isTextureView = context.isTextureView;
    // The texture view uses a fixed viewpoint on the negative z axis. Otherwise the last column of
    // the inverse view matrix is the camera's world position.
    p.cameraPos = context.isTextureView ? Eigen::Vector3f(0.0f, 0.0f, -10.0f)
                                        : Eigen::Vector3f(camera.view.inverse().block<3, 1>(0, 3));
    const K7Renderer::Region pixels = parameters.frame ? parameters.frame->toPixelRect(camera) : camera.viewport;
    p.pixelMin = pixels.min();
    p.pixelMax = pixels.max();
    p.sampler = { context.lodBias, context.anisotropyLog2 };
    binding->uvTile = context.uvTileIndexDesc();
    binding->textures = textures;

    item.program = program;
    if (technique == K7Renderer::Shading)
        item.setUniforms
            = [binding](OglUtils::OglProgram::Binder& binder, K7Renderer::TexturesBinder& binds,
                  const K7Renderer::RendererParameters& rp) { setColorPassUniforms(*binding, binder, binds, rp); };
    else
        item.setUniforms
            = [binding](OglUtils::OglProgram::Binder& binder, K7Renderer::TexturesBinder& binds,
                  const K7Renderer::RendererParameters&) { setVisibilityUniforms(*binding, binder, binds); };
    // Captures plain values rather than the Binding, as the states need nothing else from it.
    item.setStates = [flat = p.isTextureView, min = p.pixelMin, max = p.pixelMax](OglUtils::OglStates* states) {
        states->set(OglUtils::OglStates::Blend, false);
        states->set(OglUtils::OglStates::DepthTest, true);
        // Culling is off in the texture view, where triangles may wind either way and must still
        // show.
        states->set(OglUtils::OglStates::CullFace, !flat);
        // A positive offset pushes the filled surface slightly away from the viewer, so lines or
        // overlays drawn at the same depth are not lost in it.
        glPolygonOffset(1.0f, 1.0f);
        states->set(OglUtils::OglStates::PolygonOffsetFill, true);
        // The viewport takes a corner and a size: bounds (10, 20) to (110, 70) become { 10, 20,
        // 100, 50 }.
        states->viewport = { { min.x(), min.y(), max.x() - min.x(), max.y() - min.y() } };
    };
    return true;
}

} // namespace Qvx
