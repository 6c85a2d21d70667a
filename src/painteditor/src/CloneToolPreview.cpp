/*
 * Places and draws the marker that shows where the clone tool's source lies. An update turns the
 * source into a widget pixel, picks the mesh there and stores a matrix and an on-mesh flag; a
 * later draw copies both into a draw item, so the two methods meet only through Impl_. The GL
 * objects are created on the first draw, when a context is at hand.
 */
#include "painteditor/src/CloneToolPreview.h"

#include "datautils/src/DataExceptionLog.h"
#include "datautils/src/ToolPresenter.h"
#include "oglutils/src/OglInclude.h"
#include "oglutils/src/OglMesh.h"
#include "oglutils/src/OglSampler.h"
#include "oglutils/src/OglStates.h"
#include "paintdata/src/DataBrushes.h"
#include "painteditor/src/DefaultToolResources.h"
#include "painteditor/src/ToolFootprint.h"
#include "painteditor/src/ViewCoordinates.h"
#include "renderer/src/DrawList.h"
#include "renderer/src/DrawParameters.h"
#include "renderer/src/Mask.h"
#include "renderer/src/MeshHit.h"
#include "renderer/src/RenderableEntity.h"
#include "renderer/src/TexturesBinder.h"
#include "renderer/src/World.h"
#include "shaders/src/TextureCache.h"

namespace Qvx {

namespace {

const LogChannel& channel()
{
    static const LogChannel name = QStringLiteral("Tool Preview");
    return name;
}

// Two arms a quarter side long at each corner of the footprint's square -1..1, as line segments (x, y, t); t
// runs on across each opening so the dashes do not jump.
constexpr float kMarker[16][3] = { { -1, -1, 0 }, { -0.5f, -1, 0.125f }, { 0.5f, -1, 0.125f }, { 1, -1, 0.25f },
    { 1, -1, 0.25f }, { 1, -0.5f, 0.375f }, { 1, 0.5f, 0.375f }, { 1, 1, 0.5f }, { 1, 1, 0.5f }, { 0.5f, 1, 0.625f },
    { -0.5f, 1, 0.625f }, { -1, 1, 0.75f }, { -1, 1, 0.75f }, { -1, 0.5f, 0.875f }, { -1, -0.5f, 0.875f },
    { -1, -1, 1 } };
const OglUtils::VertexAttributeDesc kMarkerLayout[] = { { OglUtils::Position, 3, 0, 0 }, {} };
const OglUtils::OglSamplerParam kDotsSampler[]
    = { { GL_TEXTURE_WRAP_S, GL_REPEAT }, { GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR } };

} // namespace

struct CloneToolPreview::Impl_
{
    const OglUtils::OglProgram* program = nullptr; // the context's program cache owns it
    std::unique_ptr<OglUtils::VertexBuffer> markerBuffer;
    // Four dark and four bright texels on every level: a smaller marker shows fewer dashes of the same length.
    OGLHelpers::SharedTexture dotsTexture;
    Eigen::Matrix4f mvp = Eigen::Matrix4f::Identity();
    bool sourceOnMesh = false;
    float scaleCache = 1.f;
    ecs::ScopedEntity entity;

    Impl_(ecs::World& world, CloneToolPreview* preview)
        : entity(K7Renderer::registerRenderable(world, preview, 48, K7Renderer::RenderableSpace::Also3D))
    {
    }

    // The entity is released before the marker buffer and the dots texture are destroyed.
    ~Impl_() { entity.reset(); }

    // Each resource is checked by itself, so one that could not be made is tried again at the next
    // draw while the others are kept.
    void createResources(OglUtils::OglContextData& context)
    {
        if (!program)
            program = K7Renderer::loadRenderableProgram(QStringLiteral("cloneSource"), context);
        if (!markerBuffer) {
            markerBuffer = std::make_unique<OglUtils::VertexBuffer>(16u, kMarkerLayout);
            markerBuffer->upload(kMarker, GL_STATIC_DRAW);
        }
        if (!dotsTexture)
            dotsTexture = OGLHelpers::dotsTexture();
    }

    // Matrix4f is a fixed-size vectorizable Eigen type, so an Impl_ on the heap needs Eigen's
    // aligned operator new; std::make_unique picks it up through its plain new expression.
    EIGEN_MAKE_ALIGNED_OPERATOR_NEW
};

CloneToolPreview::CloneToolPreview(ecs::World& world)
{
    initPaintEditorResources();
    impl_ = std::make_unique<Impl_>(world, this);
}

CloneToolPreview::~CloneToolPreview() = default;

void CloneToolPreview::setVisible(bool visible)
{
    // The mask's enabled flag is the only record of visibility here, and isVisible reads the same
    // flag back.
    Impl_& d = *impl_;
    d.entity.world()->registry.get<ecs::Mask>(d.entity.entity()).enabled = visible;
}

bool CloneToolPreview::isVisible() const
{
    const Impl_& d = *impl_;
    return d.entity.world()->registry.get<ecs::Mask>(d.entity.entity()).enabled;
}

void CloneToolPreview::update(
    const ecs::EntityRef& camera, bool is2D, const Object& tool, const std::array<float, 2>& source)
{
    Impl_& d = *impl_;
    // Picking works on whole widget pixels, so the source is rounded to the nearest one, and the
    // same pixel then places the footprint.
    const QPoint pixel = viewportToWidgetPoint(camera, is2D, source.data()).toPoint();
    const ToolPresenter presenter(tool);
    if (!presenter.isValid())
        return;
    try {
        // Read before anything is stored, so a brush that throws leaves both the flag and the
        // matrix as they were.
        const PaintData::DataBrush& brush = *presenter.brush().as<PaintData::DataBrush>();
        const MeshHit hit = pickMesh(camera, pixel, kPickMask);
        // Set before the matrix is known: when toolFootprintMatrix returns nothing, the marker
        // keeps its old place but takes the colour of the new hit.
        d.sourceOnMesh = hit.valid;
        if (const std::optional<Eigen::Matrix4f> mvp
            = toolFootprintMatrix(camera, hit, pixel, brush, is2D, 0.f, d.scaleCache))
            d.mvp = *mvp;
    } catch (const DataException& exception) {
        // A per-frame handler must not let it out: the marker keeps its placement.
        QVX_LOG_DATA_EXCEPTION(channel(), exception);
    }
}

const Eigen::Matrix4f& CloneToolPreview::markerMatrix() const
{
    return impl_->mvp;
}

bool CloneToolPreview::isSourceOnMesh() const
{
    return impl_->sourceOnMesh;
}

void CloneToolPreview::draw(
    K7Renderer::DrawList& list, const K7Renderer::DrawParameters& parameters, OglUtils::OglContextData& context)
{
    Q_UNUSED(parameters);
    Impl_& d = *impl_;
    d.createResources(context);
    if (!d.program || !d.markerBuffer || !d.dotsTexture)
        return;
    K7Renderer::DrawItem item;
    item.geometry = static_cast<const OglUtils::VertexBuffer*>(d.markerBuffer.get());
    // The 16 vertices pair up into 8 separate segments, two per corner; a line strip would draw
    // across the openings.
    item.primitive = GL_LINES;
    item.program = d.program;
    // The lambda captures copies, so an update made after this call does not change an item
    // already in the list.
    const Eigen::Matrix4f mvp = d.mvp;
    const GLuint dots = d.dotsTexture->texture().id;
    const float g = d.sourceOnMesh ? 1.f : 0.6f;
    item.setUniforms = [mvp, dots, g](OglUtils::OglProgram::Binder& binder, K7Renderer::TexturesBinder& textures,
                           const K7Renderer::RendererParameters&) {
        OglUtils::setMat4(binder.uniform("mvp_matrix"), mvp.data());
        const float color[3] = { 1.f, g, g };
        OglUtils::setVec3(binder.uniform("dots_color"), color);
        textures.bind(binder, "dotsTexture", dots, std::begin(kDotsSampler), std::end(kDotsSampler));
    };
    item.setStates = [](OglUtils::OglStates* states) {
        K7Renderer::setOverlayBlending(*states);
        states->set(OglUtils::OglStates::LineSmooth, true);
        // The line width goes straight to GL and not through OglStates, so it stays at 1 for later
        // line drawing until something else sets it.
        glLineWidth(1.f);
    };
    list.add(kBucket, std::move(item));
}

} // namespace Qvx
