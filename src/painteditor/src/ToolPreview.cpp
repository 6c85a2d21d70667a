/*
 * Turns the current tool, the cursor hit and the sampled brush textures into two overlay draw
 * items: a textured footprint quad and a dashed circle. The setters only fill one parameter set
 * held in Impl_; draw later turns that state into items for the renderer's list. Both items use
 * the same footprint matrix, so the circle stays aligned with the quad. GL objects are made on the
 * first draw rather than in the constructor, because draw is the call that is handed a context.
 * What goes into the list is copied, so a later setter call does not alter an item already queued.
 */
#include "painteditor/src/ToolPreview.h"

#include "datautils/src/DataExceptionLog.h"
#include "datautils/src/DocumentPresenter.h"
#include "datautils/src/ToolPresenter.h"
#include "k7applicationstate/src/K7AppState.h"
#include "oglutils/src/OglInclude.h"
#include "oglutils/src/OglMesh.h"
#include "oglutils/src/OglSampler.h"
#include "oglutils/src/OglStates.h"
#include "oglutils/src/ScreenQuad.h"
#include "paintdata/src/DataBrushes.h"
#include "painteditor/src/DefaultToolResources.h"
#include "painteditor/src/ToolFootprint.h"
#include "renderer/src/Compositor.h"
#include "renderer/src/DrawList.h"
#include "renderer/src/DrawParameters.h"
#include "renderer/src/Mask.h"
#include "renderer/src/MeshHit.h"
#include "renderer/src/OutputConversion.h"
#include "renderer/src/RenderableEntity.h"
#include "renderer/src/TexturesBinder.h"
#include "renderer/src/World.h"
#include "shaders/src/ShaderResources.h"

#include <cmath>
#include <vector>

namespace Qvx {

namespace {

// The function-local static is built on first use, so logging does not depend on the order in
// which globals of different files are initialised.
const LogChannel& channel()
{
    static const LogChannel name = QStringLiteral("Tool Preview");
    return name;
}

// 128 segments plus one vertex that repeats the first point, which closes the line strip.
constexpr int kCircleVertices = 129;
constexpr int kDotsWidth = 1024;
// The level widths run from 1024 texels down to 1 (1024 >> 10), so 11 levels make the mip chain
// complete.
constexpr int kDotsLevels = 11;
const OglUtils::VertexAttributeDesc kCircleLayout[] = { { OglUtils::Position, 3, 0, 0 }, {} };

const OglUtils::OglSamplerParam kSourceSampler[] = { { GL_TEXTURE_WRAP_S, GL_REPEAT }, { GL_TEXTURE_WRAP_T, GL_REPEAT },
    { GL_TEXTURE_MIN_FILTER, GL_LINEAR }, { GL_TEXTURE_MAG_FILTER, GL_LINEAR } };
// The mipmap filter is what makes the hand-filled levels count: with plain GL_LINEAR, GL would
// sample the base level alone.
const OglUtils::OglSamplerParam kDotsSampler[]
    = { { GL_TEXTURE_WRAP_S, GL_REPEAT }, { GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR } };

// N is deduced from the array, so a sampler list can change length without touching the bind calls
// that pass its end.
template <size_t N> const OglUtils::OglSamplerParam* end(const OglUtils::OglSamplerParam (&params)[N])
{
    return params + N;
}

// Shared by both items. Line smoothing is set either way, so the quad does not inherit it from a
// circle drawn before; the line width goes straight to GL and matters for lines only.
void blendOver(OglUtils::OglStates* states, bool lines)
{
    K7Renderer::setOverlayBlending(*states);
    states->set(OglUtils::OglStates::LineSmooth, lines);
    if (lines)
        glLineWidth(1.f);
}

} // namespace

struct ToolPreview::Impl_
{
    bool footprintShown = false;
    // Taken from the last valid tool; updateFootprint sizes the footprint from it, so setTool has
    // to come first.
    Object brush;
    const OglUtils::OglProgram* previewProgram = nullptr; // the context's program cache owns both
    ToolPreviewParameters parameters;
    const OglUtils::OglProgram* circleProgram = nullptr;
    std::unique_ptr<OglUtils::VertexBuffer> circleBuffer;
    OglUtils::OglTexture dotsTexture;
    // Passed to toolFootprintMatrix on each update and kept between updates.
    float uvScaleCache = 1.f;
    ecs::ScopedEntity entity;

    explicit Impl_(ecs::World& world, ToolPreview* preview)
        : entity(K7Renderer::registerRenderable(world, preview, 48, K7Renderer::RenderableSpace::Also3D))
    {
    }

    ~Impl_()
    {
        // The entity goes first, so the renderable is withdrawn before the GL objects its items
        // refer to are deleted. The vertex buffer follows after this body, with the other members.
        entity.reset();
        if (dotsTexture.id)
            glDeleteTextures(1, &dotsTexture.id);
    }

    // Runs at the start of each draw, and each block acts only while its own resource is missing.
    // A program that came back null is therefore requested again on the next draw.
    void createResources(OglUtils::OglContextData& context)
    {
        if (!previewProgram)
            previewProgram = K7Renderer::loadRenderableProgram(QStringLiteral("toolPreview"), context);
        if (!circleProgram)
            circleProgram = K7Renderer::loadRenderableProgram(QStringLiteral("toolCircle"), context);
        if (!circleBuffer) {
            std::vector<float> vertices;
            vertices.reserve(kCircleVertices * 3);
            for (int i = 0; i < kCircleVertices; ++i) {
                // 0.0078125 is 1/128 of a turn per step: vertex 32 lands at a quarter turn, about
                // (0, 1), and vertex 128 at a full turn, back on vertex 0.
                const float angle = float(i) * 6.2831855f * 0.0078125f;
                // The first two components lie on the unit circle; the third carries the angle in
                // radians, not a depth.
                vertices.insert(vertices.end(), { std::cos(angle), std::sin(angle), angle });
            }
            circleBuffer = std::make_unique<OglUtils::VertexBuffer>(uint32_t(kCircleVertices), kCircleLayout);
            circleBuffer->upload(vertices.data(), GL_STATIC_DRAW);
        }
        if (!dotsTexture.id) {
            // Every level holds the same 8-texel period, so the level the circle's size picks keeps each dash
            // about 4 pixels long: a smaller circle shows fewer dashes.
            std::vector<unsigned char> dots(static_cast<size_t>(kDotsWidth));
            for (int i = 0; i < kDotsWidth; ++i)
                dots[size_t(i)] = (i % 8) < 4 ? 0 : 160;
            dotsTexture = OglUtils::OglTexture { OglUtils::createTexture(GL_TEXTURE_2D),
                { kDotsWidth, 1, OglUtils::OglTextureDesc::Mipmaps, GL_R8 } };
            glBindTexture(GL_TEXTURE_2D, dotsTexture.id);
            // The sampled range has to end at the last level uploaded below; GL's default maximum
            // is far higher.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, kDotsLevels - 1);
            // The texels are tightly packed single bytes, while GL's default expects rows aligned
            // to 4 bytes.
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            // Each level reads only the start of the same array: level 3, for instance, is 128
            // texels wide and takes the first 128 bytes.
            for (int level = 0; level < kDotsLevels; ++level)
                glTexImage2D(
                    GL_TEXTURE_2D, level, GL_R8, kDotsWidth >> level, 1, 0, GL_RED, GL_UNSIGNED_BYTE, dots.data());
            glBindTexture(GL_TEXTURE_2D, 0);
        }
    }
};

ToolPreview::ToolPreview(ecs::World& world)
{
    // The programs are loaded by name on the first draw, so the resources are initialised here,
    // well before that.
    initPaintEditorResources();
    initShaderResources(); // the footprint program imports lib-utils.glsl
    impl_ = std::make_unique<Impl_>(world, this);
}

ToolPreview::~ToolPreview() = default;

// Only the entity's mask is switched. The parameters stay as they are, so showing the preview
// again starts from the last ones set.
void ToolPreview::setVisible(bool visible)
{
    Impl_& d = *impl_;
    d.entity.world()->registry.get<ecs::Mask>(d.entity.entity()).enabled = visible;
}

// An invalid tool leaves the brush, tool type, rotation and opacity of the previous one in place,
// while the stencil settings and the footprint flag below are still replaced.
void ToolPreview::setTool(const Object& tool, const std::array<float, 9>& stencilMatrix, bool footprintShown)
{
    Impl_& d = *impl_;
    ToolPreviewParameters& p = d.parameters;
    const ToolPresenter presenter(tool);
    if (presenter.isValid()) {
        d.brush = presenter.brush();
        p.toolType = int(presenter.toolType());
        // Cleared before the reads, so a tool without a stroke emitter, or one whose data cannot
        // be read, does not inherit the previous tool's rotation.
        p.rotation = 0.f;
        try {
            // The preview shows the strength of a single dab: opacity 0.5 with flow 0.4 gives 0.2.
            p.opacity = getFloatPrimitive(tool, "opacity") * getFloatPrimitive(d.brush, "flow");
            if (presenter.emitterType() == ToolPresenter::StrokeEmitter)
                p.rotation = -getFloatPrimitive(presenter.stampsEmitter(), "rotation");
        } catch (const DataException& exception) {
            QVX_LOG_DATA_EXCEPTION(channel(), exception);
            // One failed read, even that of the rotation, discards the product and shows the
            // footprint at full opacity.
            p.opacity = 1.f;
        }
    }
    // A projection tool always counts as using the stencil; another brush tool does so only when
    // it has a stencil source. Disabling the stencil source switches it off for both.
    const bool usesStencil = presenter.toolType() == ToolPresenter::Projection
        || (presenter.isBrushTool() && presenter.hasSourceStencil());
    p.useStencil = usesStencil && !presenter.sourceStencilDisabled();
    p.stencilTiling = presenter.projSamplingWrap();
    p.stencilMatrix = stencilMatrix;
    d.footprintShown = footprintShown;
}

// Relies on the brush and rotation left by setTool. When toolFootprintMatrix yields no matrix, or
// a data error is thrown, the previous matrix stays, and the footprint and circle remain where
// they were.
void ToolPreview::updateFootprint(const ecs::EntityRef& camera, const MeshHit& hit, const QPoint& cursor, bool is2D)
{
    Impl_& d = *impl_;
    try {
        const PaintData::DataBrush& brush = *d.brush.as<PaintData::DataBrush>();
        if (const std::optional<Eigen::Matrix4f> mvp
            = toolFootprintMatrix(camera, hit, cursor, brush, is2D, d.parameters.rotation, d.uvScaleCache))
            d.parameters.mvpMatrix = *mvp;
    } catch (const DataException& exception) {
        QVX_LOG_DATA_EXCEPTION(channel(), exception);
    }
}

// The textures are stored as plain GL handles that this class never deletes, so their owner has to
// keep them alive until the queued items have been drawn.
void ToolPreview::setTextures(const OglUtils::OglTexture& color, const OglUtils::OglTexture& alpha,
    const OglUtils::OglTexture& stencil, bool maskChannel, bool normalChannel)
{
    ToolPreviewParameters& p = impl_->parameters;
    const OglUtils::OglFormatInfo format = OglUtils::internalFormatInfo(color.desc.internalFormat);
    p.isLinearColor = !(format.flags & OglUtils::OglFormatInfo::Srgb);
    // Only a four-component format counts as colour: GL_RGBA8 does, whereas a single-component
    // GL_R8 is flagged as grayscale.
    p.isGrayscale = format.count != 4;
    p.sourceColor = color;
    p.sourceTransparent = alpha;
    p.sourceStencil = stencil;
    p.isMonoChannel = maskChannel;
    // Reset on each call, so the flip does not outlast a switch from the normal channel to another
    // one. Without an open document it stays false.
    p.invertY = false;
    if (normalChannel) {
        const K7AppState* state = K7AppState::instance();
        if (state && state->hasDocument())
            p.invertY = QVX_READ_OR(channel(), false, DocumentPresenter(state->document()).normalMapSyscoord() == 1);
    }
}

const ToolPreviewParameters& ToolPreview::parameters() const
{
    return impl_->parameters;
}

bool ToolPreview::footprintShown() const
{
    return impl_->footprintShown;
}

// Queues the footprint only when it is wanted and its program loaded; the circle does not depend
// on either. Both go into the list under the same number, footprint first.
void ToolPreview::draw(
    K7Renderer::DrawList& list, const K7Renderer::DrawParameters& parameters, OglUtils::OglContextData& context)
{
    Impl_& d = *impl_;
    d.createResources(context);

    if (d.footprintShown && d.previewProgram) {
        ToolPreviewParameters& p = d.parameters;
        if (p.useStencil) {
            const ecs::Camera::Viewport& viewport = parameters.camera.viewport;
            const float w = float(viewport.max().x() - viewport.min().x());
            const float h = float(viewport.max().y() - viewport.min().y());
            // An empty viewport would divide by zero; the scales from an earlier draw are kept
            // instead.
            if (w > 0.f && h > 0.f) {
                // The longer side gets the aspect ratio and the shorter one 1: 1600 x 800 gives
                // (2, 1), and 800 x 1600 gives (1, 2).
                p.screenScale
                    = w > h ? std::array<float, 2> { { w / h, 1.f } } : std::array<float, 2> { { 1.f, h / w } };
                p.screenSizeInv = { { 1.f / w, 1.f / h } };
            }
        }
        K7Renderer::DrawItem item;
        item.geometry = static_cast<const OglUtils::OglMesh*>(OGLHelpers::screenQuad());
        item.primitive = GL_TRIANGLES;
        item.program = d.previewProgram;
        // setUniforms runs later, when the list is executed. The shared copy freezes the values of
        // this draw and keeps copies of the callback cheap.
        const std::shared_ptr<const ToolPreviewParameters> copy = std::make_shared<const ToolPreviewParameters>(p);
        item.setUniforms = [copy](OglUtils::OglProgram::Binder& binder, K7Renderer::TexturesBinder& textures,
                               const K7Renderer::RendererParameters& renderer) {
            const ToolPreviewParameters& u = *copy;
            OglUtils::setVec2(binder.uniform("screen_size_inv"), u.screenSizeInv.data());
            OglUtils::setVec2(binder.uniform("screen_scale"), u.screenScale.data());
            OglUtils::setMat3(binder.uniform("stencil_matrix"), u.stencilMatrix.data());
            OglUtils::setInt(binder.uniform("stencil_tiling"), u.stencilTiling);
            OglUtils::setInt(binder.uniform("tool_type"), u.toolType);
            OglUtils::setFloat(binder.uniform("opacity"), u.opacity);
            OglUtils::setMat4(binder.uniform("mvp_matrix"), u.mvpMatrix.data());
            OglUtils::setInt(binder.uniform("is_grayscale"), u.isGrayscale);
            OglUtils::setInt(binder.uniform("is_linear_color"), u.isLinearColor);
            OglUtils::setInt(binder.uniform("use_stencil"), u.useStencil);
            OglUtils::setInt(binder.uniform("is_mono_channel"), u.isMonoChannel);
            OglUtils::setInt(binder.uniform("invert_y"), u.invertY);
            // A target that stores linear colour converts on its own.
            const bool linearTarget = K7Renderer::outputConversionMode(renderer) == K7Renderer::LinearTarget;
            // Asks the shader to convert to sRGB except where the target does so itself; doing
            // both would apply the curve twice.
            OglUtils::setInt(binder.uniform("convert_to_srgb_opt"), linearTarget ? 0 : 1);
            textures.bind(binder, "sourceColor", u.sourceColor, kSourceSampler, end(kSourceSampler));
            textures.bind(binder, "sourceTransparent", u.sourceTransparent, kSourceSampler, end(kSourceSampler));
            textures.bind(binder, "sourceStencil", u.sourceStencil, kSourceSampler, end(kSourceSampler));
        };
        item.setStates = [](OglUtils::OglStates* states) { blendOver(states, false); };
        list.add(6, std::move(item));
    }

    if (!d.circleProgram || !d.circleBuffer)
        return;
    K7Renderer::DrawItem circle;
    circle.geometry = static_cast<const OglUtils::VertexBuffer*>(d.circleBuffer.get());
    circle.primitive = GL_LINE_STRIP;
    circle.program = d.circleProgram;
    // Matrix and texture name are captured by value, so the callback holds no reference to Impl_.
    const Eigen::Matrix4f mvp = d.parameters.mvpMatrix;
    const GLuint dots = d.dotsTexture.id;
    circle.setUniforms = [mvp, dots](OglUtils::OglProgram::Binder& binder, K7Renderer::TexturesBinder& textures,
                             const K7Renderer::RendererParameters&) {
        OglUtils::setMat4(binder.uniform("mvp_matrix"), mvp.data());
        textures.bind(binder, "dotsTexture", dots, kDotsSampler, end(kDotsSampler));
    };
    circle.setStates = [](OglUtils::OglStates* states) { blendOver(states, true); };
    list.add(6, std::move(circle));
}

} // namespace Qvx
