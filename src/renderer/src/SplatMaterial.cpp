/*
 * Completes caller-supplied draw items for flat overlay shapes. The setters record colours, states
 * and an image path in Impl_; the program and the image are loaded in prepare(), which has the GL
 * context at hand. addItem() is the usual way in: it copies the template, has prepare() fill in
 * program, uniforms and states, and adds the copy to the list. Each item carries its own copy of
 * the parameters, so one material can serve several shapes in a frame, with its settings changed
 * in between.
 */
#include "renderer/src/SplatMaterial.h"

#include "oglutils/src/ImageSurfaceGL.h"
#include "oglutils/src/OglStates.h"
#include "renderer/src/BlitCompositor.h"
#include "renderer/src/Compositor.h"
#include "renderer/src/DrawParameters.h"
#include "renderer/src/OutputConversion.h"
#include "renderer/src/RenderableEntity.h"
#include "renderer/src/TexturesBinder.h"
#include "shaders/src/TextureCache.h"
#include "utils/src/ColorConversions.h"

namespace Qvx {

namespace {

struct MaterialParameters
{
    int32_t combineMode = 0;
    // Linear RGB with plain alpha, as made by linearOf(); the same holds for altColor.
    Eigen::Vector4f color { 0.f, 0.f, 0.f, 1.f };
    Eigen::Vector4f altColor { 0.f, 0.f, 0.f, 1.f };
    bool isTextureView = false;
    // The full model-to-clip matrix, rewritten at each preparation.
    Eigen::Matrix4f transform = Eigen::Matrix4f::Identity();
    OGLHelpers::SharedTexture texture;

    EIGEN_MAKE_ALIGNED_OPERATOR_NEW
};

// Alpha is coverage, not an encoded colour, so it skips the conversion: (0.5, 0.5, 0.5, 0.5)
// becomes about (0.214, 0.214, 0.214, 0.5).
Eigen::Vector4f linearOf(const std::array<float, 4>& srgb)
{
    const Color3 linear = sRgbToLinear(Color3 { { srgb[0], srgb[1], srgb[2] } });
    return Eigen::Vector4f(linear[0], linear[1], linear[2], srgb[3]);
}

void setSplatUniforms(const MaterialParameters& p, OglUtils::OglProgram::Binder& binder,
    K7Renderer::TexturesBinder& textures, const K7Renderer::RendererParameters& rp)
{
    OglUtils::setInt(binder.uniform("combineMode"), p.combineMode);
    OglUtils::setVec4(binder.uniform("color"), p.color.data());
    OglUtils::setVec4(binder.uniform("alt_color"), p.altColor.data());
    OglUtils::setInt(binder.uniform("isTextureView"), p.isTextureView ? 1 : 0);
    OglUtils::setMat4(binder.uniform("transform"), p.transform.data());
    K7Renderer::setOutputConversionUniforms(binder, K7Renderer::outputConversionMode(rp));
    // Empty until prepare() has loaded an image; the "tex" sampler is then left unbound.
    if (p.texture)
        textures.bind(binder, "tex", p.texture->texture());
}

} // namespace

struct SplatMaterial::Impl_
{
    const OglUtils::OglProgram* program = nullptr;
    bool depthTest = false;
    bool cullFace = true;
    MaterialParameters parameters;
    QString texturePath;
    // Raised by setTextureImage() and lowered by prepare() after one load, which keeps the image
    // from being loaded again at every frame.
    bool textureDirty = false;
    bool textureHasAlpha = false;
    bool textureSrgb = false;

    EIGEN_MAKE_ALIGNED_OPERATOR_NEW
};

SplatMaterial::SplatMaterial()
    : impl_(std::make_unique<Impl_>())
{
}

SplatMaterial::~SplatMaterial() = default;

void SplatMaterial::setColor(const std::array<float, 4>& color)
{
    impl_->parameters.color = linearOf(color);
}

void SplatMaterial::setAltColor(const std::array<float, 4>& color)
{
    impl_->parameters.altColor = linearOf(color);
}

void SplatMaterial::setCombineMode(int32_t mode)
{
    impl_->parameters.combineMode = mode;
}

void SplatMaterial::setDepthTest(bool on)
{
    impl_->depthTest = on;
}

void SplatMaterial::setCullFace(bool on)
{
    impl_->cullFace = on;
}

void SplatMaterial::setTextureView(bool on)
{
    impl_->parameters.isTextureView = on;
}

void SplatMaterial::setTextureImage(const QString& path, bool hasAlpha, bool srgb)
{
    // The path alone identifies the image: hasAlpha and srgb are taken over only together with a
    // new path.
    if (path == impl_->texturePath)
        return;
    impl_->texturePath = path;
    impl_->textureHasAlpha = hasAlpha;
    impl_->textureSrgb = srgb;
    impl_->textureDirty = true;
}

bool SplatMaterial::isTranslucent() const
{
    const MaterialParameters& p = impl_->parameters;
    switch (p.combineMode) {
    case ColorOnly:
        return p.color.w() != 1.0f;
    case TextureTimesColor:
        return impl_->textureHasAlpha || p.color.w() != 1.0f;
    case VerticalGradient:
        return p.color.w() != 1.0f || p.altColor.w() != 1.0f;
    default:
        return false;
    }
}

bool SplatMaterial::prepare(K7Renderer::RenderItem& item, const K7Renderer::DrawParameters& parameters,
    K7Renderer::RenderTechnique technique, OglUtils::OglContextData& context)
{
    if (technique != K7Renderer::Shading)
        return false;
    Impl_& d = *impl_;
    if (!d.program) {
        K7Renderer::initRendererResources();
        d.program = K7Renderer::loadRenderableProgram(QStringLiteral("splat"), context);
        if (!d.program)
            return false;
    }
    if (d.textureDirty && !d.texturePath.isEmpty()) {
        uint32_t flags = Image::TFS_Flip | Image::TFS_Mipmaps | Image::TFS_Finish;
        if (d.textureSrgb)
            flags |= Image::TFS_Srgb;
        d.parameters.texture = OGLHelpers::textureFromImageUrl(d.texturePath, flags);
        d.textureDirty = false;
    }
    const K7Renderer::Camera& camera = parameters.camera;
    // Kept in the material only until the copy made for the uniform setter below, so a later
    // preparation with another transform does not move this item.
    d.parameters.transform = camera.projection * camera.view * parameters.transform;
    const K7Renderer::Region pixels = parameters.frame ? parameters.frame->toPixelRect(camera) : camera.viewport;

    item.program = d.program;
    item.setUniforms = [p = std::make_shared<MaterialParameters>(d.parameters)](OglUtils::OglProgram::Binder& binder,
                           K7Renderer::TexturesBinder& textures,
                           const K7Renderer::RendererParameters& rp) { setSplatUniforms(*p, binder, textures, rp); };
    // Everything is captured by value. The primitive comes from the caller's template and has to
    // be set before this call, since it decides whether the item is treated as lines.
    item.setStates = [isLines = item.primitive == GL_LINES, translucent = isTranslucent(), depthTest = d.depthTest,
                         cullFace = d.cullFace, pixels](OglUtils::OglStates* states) {
        if (isLines)
            glLineWidth(1.0f);
        // Lines are blended even when their colour is opaque.
        if (isLines || translucent) {
            states->set(OglUtils::OglStates::Blend, true);
            states->setBlend(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            // Blended shapes leave the depth buffer alone, so they do not hide what is drawn
            // behind them later.
            states->depthMask = false;
        }
        states->set(OglUtils::OglStates::DepthTest, depthTest);
        // Lets geometry at exactly the depth already stored pass, such as a shape lying on a
        // surface; it matters only with the depth test on.
        states->depthFunc = GL_LEQUAL;
        states->set(OglUtils::OglStates::CullFace, cullFace);
        states->viewport = { { pixels.min().x(), pixels.min().y(), pixels.max().x() - pixels.min().x(),
            pixels.max().y() - pixels.min().y() } };
    };
    return true;
}

void SplatMaterial::addItem(K7Renderer::DrawList& list, int layer, const K7Renderer::DrawParameters& parameters,
    const K7Renderer::RenderItem& item, OglUtils::OglContextData& context)
{
    // Working on a copy leaves the template unchanged, so the caller can hand it in again for the
    // next technique or frame.
    K7Renderer::RenderItem copy = item;
    // The list's technique decides: for anything but Shading, or while the program does not load,
    // nothing is added.
    if (prepare(copy, parameters, list.technique, context))
        list.add(layer, std::move(copy));
}

} // namespace Qvx
