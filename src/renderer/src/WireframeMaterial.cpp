/*
 * Draws mesh edges as thin, blended lines by filling in a render item rather than issuing the draw
 * itself. The setters only store colours and the ID map in Impl_. At preparation the program is
 * loaded if needed, the wire colour is chosen, and the state is copied into a WireUniforms
 * snapshot. The item's callbacks hold that snapshot and upload it when the item is drawn. The
 * default white texture stands in for the ID map whenever no selection is active, so it has to be
 * taken before the snapshot is made.
 */
#include "renderer/src/WireframeMaterial.h"

#include "oglutils/src/OglStates.h"
#include "oglutils/src/OpenGlManager.h"
#include "renderer/src/BlitCompositor.h"
#include "renderer/src/Compositor.h"
#include "renderer/src/DrawParameters.h"
#include "renderer/src/MeshMaterialUniforms.h"
#include "renderer/src/RenderableEntity.h"
#include "renderer/src/TexturesBinder.h"
#include "utils/src/ColorConversions.h"

namespace Qvx {

struct WireframeMaterial::Impl_
{
    const OglUtils::OglProgram* program = nullptr;
    // Uniform white (default texture kind 1); kept so that the texture outlives every reference to it.
    TexturesGroup::SharedTexture defaultTexture;
    // Refers to the texture of defaultTexture; empty until takeDefaultTexture has obtained one.
    TextureReference defaultIdMap;
    Color3 mapIdColor { { 1.0f, 1.0f, 1.0f } };
    TextureReference idMap;
    float tolerance = 0.1f;
    Eigen::Vector4f wireColor { 0.0f, 0.0f, 0.0f, 1.0f };
    Eigen::Vector4f brightColor { 1.0f, 1.0f, 1.0f, 1.0f };
    Eigen::Vector4f darkColor { 0.0f, 0.0f, 0.0f, 1.0f };
    // Colour differences between the picked colour and white or black, written by setIdSelection
    // and compared in prepare.
    float distanceToWhite = 0.0f;
    float distanceToBlack = 0.0f;
    bool idSelectionActive = false;

    // Runs from the constructor's task, or from prepare when no default texture is held yet. An ID
    // map set by an active selection is kept, and the default then waits in defaultIdMap for
    // clearIdSelection.
    void takeDefaultTexture()
    {
        defaultTexture = OGLHelpers::defaultTexture(1);
        defaultIdMap = defaultTexture ? TextureReference(defaultTexture->texture()) : TextureReference();
        if (!idSelectionActive)
            idMap = defaultIdMap;
    }

    // The Vector4f members need aligned storage, which the plain operator new need not give before
    // C++17.
    EIGEN_MAKE_ALIGNED_OPERATOR_NEW
};

namespace {

// What one frame's edges read, copied at preparation so that later changes reach the next frame only.
struct WireUniforms
{
    Eigen::Matrix4f transform;
    Eigen::Vector2f viewportSize;
    Color3 mapIdColor;
    TextureReference idMap;
    Eigen::Vector4f color;
    float tolerance = 0.1f;
    RenderableMeshesMaterial::SVTUVTileIndexDesc uvTile;
    bool isTextureView = false;
    bool idSelectionActive = false;
    // Keeps the default ID map alive while the item waits to be drawn.
    TexturesGroup::SharedTexture keepAlive;

    EIGEN_MAKE_ALIGNED_OPERATOR_NEW
};

// Takes linear RGB, so an sRGB colour has to be decoded first.
Color3 labOfLinear(const Color3& linear)
{
    return xyzToLab(linearRgbToXyz(linear));
}

void setWireUniforms(const WireUniforms& u, OglUtils::OglProgram::Binder& binder, K7Renderer::TexturesBinder& textures,
    const K7Renderer::RendererParameters& parameters)
{
    K7Renderer::setUvTileUniforms(binder, textures, u.uvTile);
    K7Renderer::bindSparseSampler(binder, textures, "tex", u.idMap);
    OglUtils::setVec3(binder.uniform("map_id_color"), u.mapIdColor.data());
    OglUtils::setMat4(binder.uniform("transform"), u.transform.data());
    OglUtils::setVec4(binder.uniform("color"), u.color.data());
    OglUtils::setFloat(binder.uniform("tolerance"), u.tolerance);
    OglUtils::setInt(binder.uniform("isTextureView"), u.isTextureView ? 1 : 0);
    // Without pass parameters the offset is that of frame 0.
    const int32_t frameIndex = parameters.passParameters ? parameters.passParameters->frameIndex : 0;
    const Eigen::Vector2f offset = K7Renderer::subpixelOffset(frameIndex, u.viewportSize.x(), u.viewportSize.y());
    OglUtils::setVec2(binder.uniform("pixel_offset"), offset.data());
    K7Renderer::setMaterialLodMaskUniforms(binder, textures, u.uvTile, u.idSelectionActive);
}

} // namespace

WireframeMaterial::WireframeMaterial()
    : impl_(std::make_unique<Impl_>())
{
    Impl_* d = impl_.get();
    OpenGlManager::runWithContextData([d](OglUtils::OglContextData&) { d->takeDefaultTexture(); });
    // If the task has not run yet, this stores an empty ID map; takeDefaultTexture replaces it
    // later because no selection is active.
    clearIdSelection();
}

WireframeMaterial::~WireframeMaterial() = default;

void WireframeMaterial::setColor(float r, float g, float b, float a)
{
    const Color3 linear = sRgbToLinear(Color3 { { r, g, b } });
    impl_->wireColor = Eigen::Vector4f(linear[0], linear[1], linear[2], a);
    // Only the alpha follows: setColor(1, 0, 0, 0.5) leaves brightColor at (1, 1, 1, 0.5) and
    // darkColor at (0, 0, 0, 0.5).
    impl_->brightColor.w() = a;
    impl_->darkColor.w() = a;
}

void WireframeMaterial::setIdSelection(const std::array<float, 3>& color, const TextureReference& idMap)
{
    static const Color3 white = labOfLinear(Color3 { { 1.0f, 1.0f, 1.0f } });
    static const Color3 black = labOfLinear(Color3 { { 0.0f, 0.0f, 0.0f } });
    // Kept in sRGB as given; only the distances below work on the linear colour.
    impl_->mapIdColor = color;
    impl_->idMap = idMap;
    const Color3 picked = labOfLinear(sRgbToLinear(color));
    impl_->distanceToWhite = deltaE2000(picked, white);
    impl_->distanceToBlack = deltaE2000(picked, black);
    impl_->idSelectionActive = true;
}

void WireframeMaterial::clearIdSelection()
{
    impl_->mapIdColor = { { 1.0f, 1.0f, 1.0f } };
    impl_->idMap = impl_->defaultIdMap;
    impl_->idSelectionActive = false;
}

bool WireframeMaterial::prepare(K7Renderer::RenderItem& item, const K7Renderer::DrawParameters& parameters,
    const RenderableMeshesDrawContext& context, OglUtils::OglContextData& glContext)
{
    Impl_& d = *impl_;
    // A failed load leaves the pointer null, so the next preparation tries again.
    if (!d.program) {
        K7Renderer::initRendererResources();
        d.program = K7Renderer::loadRenderableProgram(QStringLiteral("wireframe"), glContext);
        if (!d.program)
            return false;
    }
    if (!d.defaultTexture)
        d.takeDefaultTexture();

    const K7Renderer::Camera& camera = parameters.camera;
    const K7Renderer::Region pixels = parameters.frame ? parameters.frame->toPixelRect(camera) : camera.viewport;
    auto uniforms = std::make_shared<WireUniforms>();
    // Applied from right to left: object to world, world to view, view to clip.
    uniforms->transform = camera.projection * camera.view * parameters.transform;
    uniforms->viewportSize = (pixels.max() - pixels.min()).cast<float>();
    uniforms->mapIdColor = d.mapIdColor;
    uniforms->idMap = d.idMap;
    // The colour farther from the pick wins, and a tie goes to dark. A black pick has
    // distanceToBlack 0, so its edges become bright.
    uniforms->color = !d.idSelectionActive      ? d.wireColor
        : d.distanceToWhite > d.distanceToBlack ? d.brightColor
                                                : d.darkColor;
    uniforms->tolerance = d.tolerance;
    uniforms->uvTile = context.uvTileIndexDesc();
    uniforms->isTextureView = context.isTextureView;
    uniforms->idSelectionActive = d.idSelectionActive;
    uniforms->keepAlive = d.defaultTexture;

    item.program = d.program;
    // The callback shares ownership of the snapshot and never reads the material, so later setter
    // calls cannot change an item already prepared.
    item.setUniforms
        = [uniforms](OglUtils::OglProgram::Binder& binder, K7Renderer::TexturesBinder& textures,
              const K7Renderer::RendererParameters& rp) { setWireUniforms(*uniforms, binder, textures, rp); };
    item.setStates = [pixels](OglUtils::OglStates* states) {
        glLineWidth(1.0f);
        states->set(OglUtils::OglStates::Blend, true);
        states->setBlend(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // Lines are tested against the depth buffer but leave it unchanged, so blended edges do
        // not hide what is drawn after them.
        states->depthMask = false;
        states->set(OglUtils::OglStates::DepthTest, true);
        // Edges can lie at exactly the depth of the surface they belong to; GL_LESS would reject
        // those fragments.
        states->depthFunc = GL_LEQUAL;
        states->set(OglUtils::OglStates::CullFace, true);
        // The region holds two corners while the viewport takes origin and size: corners (20, 10)
        // and (1940, 1290) give 20, 10, 1920, 1280.
        states->viewport = { { pixels.min().x(), pixels.min().y(), pixels.max().x() - pixels.min().x(),
            pixels.max().y() - pixels.min().y() } };
    };
    return true;
}

} // namespace Qvx
