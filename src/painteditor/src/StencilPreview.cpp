/*
 * Lets the user place a tool's stencil over the viewport with the mouse, draws it as an overlay
 * and writes the resulting projection into the tool. Two matrices hold the placement: userMatrix,
 * changed by drags, acts on aspect-corrected screen coordinates, and aspectMatrix, rebuilt by
 * onToolChanged, takes the result to texture coordinates. Both lead from screen to texture, so a
 * drag applies the inverse of the movement seen on screen. A drag runs through press, moves and
 * release, and a modifier change can switch snapping in between. The reset rectangle is empty
 * until drawResetButton has computed it.
 */
#include "painteditor/src/StencilPreview.h"

#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "data/src/Primitive.h"
#include "datautils/src/DataExceptionLog.h"
#include "datautils/src/ResourceLookup.h"
#include "datautils/src/SourcePresenter.h"
#include "datautils/src/ToolPresenter.h"
#include "k7settings/src/ShortcutSettings.h"
#include "oglutils/src/OglInclude.h"
#include "oglutils/src/OglMesh.h"
#include "oglutils/src/OglSampler.h"
#include "oglutils/src/OglStates.h"
#include "oglutils/src/ScreenQuad.h"
#include "painteditor/src/DefaultToolResources.h"
#include "renderer/src/Camera.h"
#include "renderer/src/Compositor.h"
#include "renderer/src/DrawList.h"
#include "renderer/src/DrawParameters.h"
#include "renderer/src/Mask.h"
#include "renderer/src/RenderableEntity.h"
#include "renderer/src/TexturesBinder.h"
#include "renderer/src/Transform2D.h"
#include "renderer/src/World.h"
#include "resources/src/ResourceImage.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceTavrel.h"
#include "shaders/src/ShaderResources.h"
#include "tavrelair/src/GraphDesc.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace Qvx {

namespace {

const LogChannel& channel()
{
    static const LogChannel name = QStringLiteral("Stencil Preview");
    return name;
}

const char* const kRotate = "STENCIL_ROTATE";
const char* const kSnapRotate = "STENCIL_SNAP_ROTATE";
const char* const kPan = "STENCIL_PAN";
const char* const kZoom = "STENCIL_ZOOM";
// updateModifiers walks this list to decide whether the stencil is active, so a binding left out
// would not light up the preview or the reset button.
const char* const kBindings[] = { kRotate, kSnapRotate, kPan, kZoom };

constexpr double kQuarterTurn = 1.5707963267948966;
// One move of 100 pixels or more upwards would otherwise flip or collapse the stencil.
constexpr float kMinZoomDivisor = 0.1f;

// The linear minifying filter reads level 0 alone, so the stencil texture needs no mip levels.
const OglUtils::OglSamplerParam kSourceSampler[] = { { GL_TEXTURE_WRAP_S, GL_REPEAT }, { GL_TEXTURE_WRAP_T, GL_REPEAT },
    { GL_TEXTURE_MIN_FILTER, GL_LINEAR }, { GL_TEXTURE_MAG_FILTER, GL_LINEAR } };

float snapToQuarterTurns(float angle)
{
    return float(std::floor(double(angle) / kQuarterTurn + 0.5) * kQuarterTurn);
}

// Rows and columns x, y and w of a planar 4 x 4, column by column.
std::array<float, 9> planar(const QMatrix4x4& m)
{
    // The z row and column are dropped, since the placement is flat. Index 3 keeps the
    // translation, which lands in out[6] and out[7].
    const int keep[] = { 0, 1, 3 };
    std::array<float, 9> out {};
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            out[size_t(c * 3 + r)] = m(keep[r], keep[c]);
    return out;
}

// May be null; the two helpers below then report no match, so no drag starts and the stencil stays
// inactive.
ShortcutSettings_* bindings()
{
    return ShortcutSettings_::instance();
}

bool bindingMatches(const char* identifier, const QMouseEvent& event, int heldKey)
{
    const ShortcutSettings_* registry = bindings();
    return registry && registry->mouseBindingMatches(QString::fromLatin1(identifier), &event, heldKey);
}

bool modifiersMatch(const char* identifier, Qt::KeyboardModifiers modifiers, int heldKey)
{
    const ShortcutSettings_* registry = bindings();
    return registry && registry->mouseModifiersMatch(QString::fromLatin1(identifier), modifiers, heldKey);
}

// The procedural output the tool paints with: the first whose channels meet the tool's.
QString proceduralOutputIdentifier(const Object& procedural, uint32_t channelTypes)
{
    // The channel types are bit masks and one shared bit is enough. An empty string means that no
    // output meets the tool's channels.
    const std::size_t count = procedural.arraySize("outputs");
    for (std::size_t i = 0; i < count; ++i) {
        const Struct output = procedural.getStructAt("outputs", int32_t(i));
        if (output.getPrimitive("channelTypes").uint32Value() & channelTypes)
            return QString::fromStdString(output.getPrimitive("identifier").stringValue());
    }
    return QString();
}

// The source's resource, its URL resolved against the resource context of the source's document.
template <typename T> T* resourceOf(const SourcePresenter& source)
{
    const IResourceLookup* lookup = resourceLookup();
    DataContext* data = source.object().context();
    if (!lookup || !data)
        return nullptr;
    // The cast also gives null when the URL leads to a resource of another type, so callers have a
    // single failure to test.
    return qobject_cast<T*>(lookup->findResourceByUrl(source.resourceUrl(), data->userData(), 0));
}

// Gives the factors that keep the source's proportions on screen. Whatever cannot be determined
// (no resource, no read lock, no matching output, another source type) ends in 1, 1, which shows
// the stencil as a square.
std::array<float, 2> sourceFit(const ToolPresenter& presenter, const Object& source)
{
    const SourcePresenter sourcePresenter(source);
    switch (sourcePresenter.sourceType()) {
    case SourcePresenter::BitmapSource:
        if (auto* image = resourceOf<ResourceImage>(sourcePresenter)) {
            // The size is read under the resource's read lock; if the lock is not obtained, the
            // square fit is used instead of waiting or reading unlocked.
            const ResourceLockGuard guard(ResourceLockGuard::Read, image);
            if (guard.isLocked())
                return StencilPreview::bitmapFit(image->originalSize());
        }
        break;
    case SourcePresenter::ProceduralSource: {
        QString identifier;
        QVX_RUN_LOGGED(channel(),
            { identifier = proceduralOutputIdentifier(sourcePresenter.procedural(), presenter.channelTypes()); });
        if (identifier.isEmpty())
            break;
        auto* graph = resourceOf<ResourceTavrel>(sourcePresenter);
        if (!graph)
            break;
        const ResourceLockGuard guard(ResourceLockGuard::Read, graph);
        if (!guard.isLocked())
            break;
        // Stays at 1, 1 when the graph description holds no output with both the wanted type and
        // the identifier.
        std::array<float, 2> fit { { 1.f, 1.f } };
        const QByteArray wanted = identifier.toUtf8();
        for (const TavrelAir::OutputDesc& output : graph->graphDesc().outputs)
            if (output.type == 5 && wanted == output.identifier.c_str())
                fit = StencilPreview::proceduralFit(output.log2Width, output.log2Height);
        return fit;
    }
    default:
        break;
    }
    return { { 1.f, 1.f } };
}

} // namespace

struct StencilPreview::Impl_
{
    int mode = NoMode;
    const OglUtils::OglProgram* program = nullptr; // the context's program cache owns it
    StencilParameters parameters;
    QImage normalLabel;
    QImage hoveredLabel;
    bool labelHovered = false;
    QWidget* viewer = nullptr;
    bool is2D = false;
    bool visible = false;
    QRect resetRectangle;
    QPointF lastPosition;
    // The rotation as the pointer has turned it, in radians, summed over drags. It keeps following
    // the pointer while snapping shows another angle, so that leaving the snap can return to it.
    float freeAngle = 0.f;
    bool snap = false;
    // The quarter turn now shown; meaningful while snap is set. The difference between it and
    // freeAngle is what userMatrix must be turned by when snapping starts or ends.
    float snappedAngle = 0.f;
    ecs::ScopedEntity entity;

    Impl_(QWidget* widget, ecs::World& world, bool twoD, StencilPreview* preview)
        : viewer(widget)
        , is2D(twoD)
        , entity(K7Renderer::registerRenderable(world, preview, twoD ? 32u : 16u,
              twoD ? K7Renderer::RenderableSpace::Only2D : K7Renderer::RenderableSpace::Also3D))
    {
    }

    QSize viewerSize() const { return viewer ? viewer->size() : QSize(1, 1); }

    // Widget pixels to aspect-corrected coordinates.
    QMatrix4x4 screenMatrix() const
    {
        // QMatrix4x4 calls multiply on the right, so the last one acts first: pixels are scaled to
        // 0..2, shifted to -1..1 and flipped to y upwards, then aspect-corrected. In an 800 x 400
        // widget the top right corner (800, 0) becomes (2, 0), (1, -1), (1, 1) and finally (2, 1).
        // The lower bound of 1 avoids a division by zero.
        const QSize size = viewerSize();
        const float w = float(std::max(size.width(), 1));
        const float h = float(std::max(size.height(), 1));
        QMatrix4x4 m;
        m.scale(1.f, -1.f);
        m.translate(-1.f, -1.f);
        m.scale(2.f / w, 2.f / h);
        return aspectScale() * m;
    }

    QMatrix4x4 aspectScale() const
    {
        // Stretches the longer side so that one unit has the same length both ways; the shorter
        // side keeps -1..1. An 800 x 400 widget gets 2, 1 and a 400 x 800 widget gets 1, 2.
        const QSize size = viewerSize();
        const float w = float(std::max(size.width(), 1));
        const float h = float(std::max(size.height(), 1));
        QMatrix4x4 a;
        if (w > h)
            a.scale(w / h, 1.f);
        else
            a.scale(1.f, h / w);
        return a;
    }

    // The stencil's centre in widget pixels.
    QPointF centre() const
    {
        // The chain leads from pixels to texture coordinates, so its inverse finds the pixel that
        // shows the texture's middle. With an identity userMatrix this is the widget's centre,
        // (400, 200) in an 800 x 400 widget.
        const QMatrix4x4 toTexture = parameters.aspectMatrix * parameters.userMatrix * screenMatrix();
        return toTexture.inverted().map(QPointF(0.5, 0.5));
    }

    // `change` in widget pixels about the stencil's centre.
    void applyAboutCentre(const QMatrix4x4& change)
    {
        // Builds userMatrix * screen * (change about c) * inverse screen. Pixels pass through the
        // change before the old mapping, so the stencil is seen to move by the inverse of the
        // change while its centre stays in place. The centre has to be taken before userMatrix is
        // overwritten.
        const QMatrix4x4 screen = screenMatrix();
        const QPointF c = centre();
        QMatrix4x4 m = screen;
        m.translate(float(c.x()), float(c.y()));
        m *= change;
        m.translate(float(-c.x()), float(-c.y()));
        parameters.userMatrix = parameters.userMatrix * m * screen.inverted();
    }

    void rotate(float radians)
    {
        QMatrix4x4 r;
        // Negated because the change acts on the lookup: a positive angle turns the stencil
        // clockwise on screen, the sense in which atan2 grows with y downwards. QMatrix4x4::rotate
        // takes degrees.
        r.rotate(-radians * 180.f / 3.1415927f, 0.f, 0.f, 1.f);
        applyAboutCentre(r);
    }

    void repaint() const
    {
        if (viewer)
            viewer->update();
    }

    void updateModifiers(Qt::KeyboardModifiers modifiers, int heldKey)
    {
        // Holding the modifiers of one of the four bindings is enough to be active, with or
        // without a drag. The repaint is asked for on a change only, as this runs for every
        // modifier event passed in.
        bool active = false;
        for (const char* identifier : kBindings)
            active = active || modifiersMatch(identifier, modifiers, heldKey);
        if (active != parameters.isActive) {
            parameters.isActive = active;
            repaint();
        }
        if (mode != Rotate)
            return;
        // Snapping can start or end in the middle of a rotation. With freeAngle at 1.0, starting
        // it turns the stencil by a further 0.5708 to 1.5708; ending it turns back from the
        // snapped angle to wherever freeAngle has got to by then.
        const bool s = modifiersMatch(kSnapRotate, modifiers, heldKey);
        if (s == snap)
            return;
        snap = s;
        if (s) {
            snappedAngle = snapToQuarterTurns(freeAngle);
            rotate(snappedAngle - freeAngle);
        } else {
            rotate(freeAngle - snappedAngle);
        }
        repaint();
    }

    QImage paintLabel(const QString& text, const QSize& size, const QPoint& baseline, bool hovered) const
    {
        const qreal ratio = viewer ? viewer->devicePixelRatioF() : 1.0;
        // Allocated in device pixels but painted in logical ones: a 50 x 20 label at ratio 2 is a
        // 100 x 40 image, and the ratio set on it lets the painter code below ignore the scale.
        QImage image(size * ratio, QImage::Format_RGBA8888);
        image.setDevicePixelRatio(ratio);
        image.fill(hovered ? QColor(200, 200, 200, 200) : QColor(40, 40, 40, 150));
        QPainter painter(&image);
        painter.setPen(Qt::white);
        // drawRect with a one-pixel pen covers one pixel more than the rectangle's size, so the
        // right and bottom edges are pulled in to stay inside the image.
        painter.drawRect(QRect(QPoint(0, 0), size).adjusted(0, 0, -1, -1));
        painter.setFont(QApplication::font());
        painter.setPen(hovered ? QColor(10, 10, 10, 255) : QColor(220, 220, 220, 255));
        painter.drawText(baseline, text);
        return image;
    }
};

StencilPreview::StencilPreview(QWidget* viewer, ecs::World& world, bool is2D)
{
    initPaintEditorResources();
    initShaderResources(); // the program imports lib-utils.glsl
    // Registers this object with the world as a renderable, in the 2D space or the one that
    // includes 3D.
    impl_ = std::make_unique<Impl_>(viewer, world, is2D, this);
}

StencilPreview::~StencilPreview() = default;

void StencilPreview::setVisible(bool visible)
{
    // Only sets the flag that draw tests; no repaint is requested here.
    impl_->visible = visible;
}

void StencilPreview::setStencilTexture(const OglUtils::OglTexture& texture, float opacity)
{
    StencilParameters& p = impl_->parameters;
    const OglUtils::OglFormatInfo format = OglUtils::internalFormatInfo(texture.desc.internalFormat);
    // Both flags come from the internal format and go to the shader: a format without the sRGB
    // flag counts as linear, and one whose count is not 4 counts as grayscale.
    p.isLinear = !(format.flags & OglUtils::OglFormatInfo::Srgb);
    p.isGrayscale = format.count != 4;
    p.texture = texture;
    p.opacity = opacity;
}

std::array<float, 9> StencilPreview::stencilMatrix() const
{
    // From aspect-corrected screen coordinates to texture coordinates, userMatrix acting first.
    // The step from widget pixels is not included.
    return planar(impl_->parameters.aspectMatrix * impl_->parameters.userMatrix);
}

void StencilPreview::onToolChanged(const Object& tool)
{
    StencilParameters& p = impl_->parameters;
    // Reset before the early return, so a tool without a stencil does not inherit the previous
    // tool's fit or tiling. userMatrix is left alone: the user's placement survives a change of
    // tool.
    p.aspectMatrix.setToIdentity();
    p.tiling = 0;
    const ToolPresenter presenter(tool);
    if (!presenter.hasSourceStencil())
        return;
    Object source;
    // A projection tool has its image among its ordinary sources, and the first bitmap or
    // procedural one sets the proportions. Other tools use their stencil source. With neither
    // found, source stays invalid and the fit is 1, 1.
    if (presenter.toolType() == ToolPresenter::Projection) {
        for (auto [it, end] = presenter.sources(); it != end; ++it) {
            const SourcePresenter::SourceType type = SourcePresenter(*it).sourceType();
            if (type == SourcePresenter::BitmapSource || type == SourcePresenter::ProceduralSource) {
                source = *it;
                break;
            }
        }
    } else {
        source = presenter.sourceStencil();
    }
    const std::array<float, 2> fit
        = source.isValid() ? sourceFit(presenter, source) : std::array<float, 2> { { 1, 1 } };
    // The last scale acts first: a coordinate is multiplied by the fit, halved and shifted by 0.5.
    // For a 2048 x 1024 bitmap the fit is 1, 2, so x from -1 to 1 and y from -0.5 to 0.5 cover the
    // texture, twice as wide as high.
    p.aspectMatrix.translate(0.5f, 0.5f);
    p.aspectMatrix.scale(0.5f);
    p.aspectMatrix.scale(fit[0], fit[1]);
    p.tiling = presenter.projSamplingWrap();
}

bool StencilPreview::onMousePress(const QMouseEvent& event, int heldKey, const Object& tool)
{
    Impl_& d = *impl_;
    if (!ToolPresenter(tool).hasSourceStencil())
        return false;
    d.lastPosition = event.localPos();
    // The tests below run in rising priority: when several bindings match the press, zoom replaces
    // pan and pan replaces rotate.
    d.mode = NoMode;
    if (bindingMatches(kRotate, event, heldKey) || bindingMatches(kSnapRotate, event, heldKey)) {
        d.mode = Rotate;
        // The mode must already be Rotate, or updateModifiers would return before its snapping
        // part. A press with the snap modifiers held thus snaps at once, before the first move.
        d.updateModifiers(event.modifiers(), heldKey);
    }
    if (bindingMatches(kPan, event, heldKey))
        d.mode = Pan;
    if (bindingMatches(kZoom, event, heldKey))
        d.mode = Zoom;
    return d.mode != NoMode;
}

void StencilPreview::onMouseMove(const QPointF& position)
{
    Impl_& d = *impl_;
    const QPointF p = position;
    const QPointF q = d.lastPosition;
    switch (d.mode) {
    case Zoom: {
        // Dragging down enlarges and dragging up shrinks: 50 pixels down give 1.5 and 50 up give
        // 0.5. The lookup is scaled by the reciprocal, so the stencil's size on screen is
        // multiplied by the divisor.
        const float divisor = std::max(float(p.y() - q.y()) * 0.01f + 1.f, kMinZoomDivisor);
        QMatrix4x4 scale;
        scale.scale(1.f / divisor, 1.f / divisor);
        d.applyAboutCentre(scale);
        break;
    }
    case Rotate: {
        const QPointF c = d.centre();
        // The angle the pointer has swept about the centre since the last move. Crossing the left
        // side makes atan2 jump: from 3.13 to -3.13 the result is -6.26 instead of about 0.02. The
        // two differ by a full turn, which shows neither in the rotation nor in the quarter turn
        // chosen for it.
        const float angle = float(std::atan2(p.y() - c.y(), p.x() - c.x()) - std::atan2(q.y() - c.y(), q.x() - c.x()));
        d.freeAngle += angle;
        if (!d.snap) {
            d.rotate(angle);
        } else {
            const float snapped = snapToQuarterTurns(d.freeAngle);
            // While snapped the stencil stands still until freeAngle comes nearer to another
            // quarter turn, then turns by the whole difference.
            if (snapped != d.snappedAngle) {
                d.rotate(snapped - d.snappedAngle);
                d.snappedAngle = snapped;
            }
        }
        break;
    }
    case Pan: {
        // Previous minus current position, because shifting the lookup one way moves the stencil
        // the other way. mapVector leaves out the translation, as a difference needs. In an 800 x
        // 400 widget, 100 pixels to the right give a step of -0.5 in x.
        const QVector3D step = d.screenMatrix().mapVector(QVector3D(float(q.x() - p.x()), float(q.y() - p.y()), 0.f));
        d.parameters.userMatrix.translate(step);
        break;
    }
    default:
        break;
    }
    // Moved on in every mode, since each case works on the step since the last move and not on the
    // distance from the press.
    d.lastPosition = position;
}

void StencilPreview::onMouseRelease(const QMouseEvent& event)
{
    Impl_& d = *impl_;
    // buttons() holds what is still pressed after this release, so the drag goes on until the last
    // button is up.
    if (event.buttons() == Qt::NoButton)
        d.mode = NoMode;
    if (d.snap) {
        // The snapped angle becomes the real one; otherwise the next rotation would start from a
        // free angle that is not the one shown.
        d.freeAngle = d.snappedAngle;
        d.snap = false;
    }
    if (d.resetRectangle.contains(event.pos())) {
        // Both angles return to 0 together with the matrix, since they describe the rotation it
        // contains. aspectMatrix stays, so the stencil keeps its proportions.
        d.parameters.userMatrix.setToIdentity();
        d.freeAngle = 0.f;
        d.snappedAngle = 0.f;
    }
}

void StencilPreview::onModifiersChanged(Qt::KeyboardModifiers modifiers, int heldKey)
{
    impl_->updateModifiers(modifiers, heldKey);
}

int StencilPreview::mode() const
{
    return impl_->mode;
}

void StencilPreview::drawResetButton(OglUtils::OglContextData&)
{
    Impl_& d = *impl_;
    if (!d.parameters.isActive || !d.viewer)
        return;
    const QString text = QApplication::translate("PaintViewer", "Reset");
    const QFontMetrics metrics(QApplication::font());
    // Places the text inside a box 20 wider and 4 higher. For a text rectangle of 30 x 16 with a
    // font height of 16 and a descent of 3, the box is 50 x 20 and the baseline comes to (10, 14).
    QRect t = metrics.boundingRect(text);
    t.moveTopLeft(QPoint(0, metrics.height() - metrics.descent() - 1));
    QRect box = t.adjusted(0, 0, 20, 4);
    t.moveCenter(box.center());
    // In the label's own pixels the box starts at the top: the text keeps its x inside the box and its
    // baseline at the top of its rectangle.
    const QPoint baseline(t.left() - box.left(), t.top());
    box.moveTopRight(QPoint(d.viewer->width() - 10, 35));
    const QRect reset = box;
    d.resetRectangle = reset;
    d.labelHovered = reset.contains(d.viewer->mapFromGlobal(QCursor::pos()));
    // One image for each hover state, so moving the pointer on and off repaints nothing; a new
    // size or pixel ratio does. The image is only prepared here and handed out by resetLabel.
    QImage& cache = d.labelHovered ? d.hoveredLabel : d.normalLabel;
    const qreal ratio = d.viewer->devicePixelRatioF();
    if (cache.isNull() || cache.size() != reset.size() * ratio || cache.devicePixelRatio() != ratio)
        cache = d.paintLabel(text, reset.size(), baseline, d.labelHovered);
}

QRect StencilPreview::resetRectangle() const
{
    return impl_->resetRectangle;
}

QImage StencilPreview::resetLabel() const
{
    return impl_->labelHovered ? impl_->hoveredLabel : impl_->normalLabel;
}

void StencilPreview::writeProjection(Object tool, const ecs::EntityRef& camera2D)
{
    Impl_& d = *impl_;
    QMatrix4x4 projection = d.parameters.aspectMatrix * d.parameters.userMatrix;
    // In the 2D view the projection must start from scene coordinates, so that it follows the
    // camera's pan and zoom: scene to clip, aspect correction, then the stencil's own matrices.
    // Otherwise it starts from aspect-corrected screen coordinates.
    if (d.is2D && camera2D.valid()) {
        const auto& registry = camera2D.world->registry;
        // The view matrix is the inverse of the camera's world matrix. QMatrix4x4's constructor
        // from a float array reads rows first, hence the transposition of Eigen's column-ordered
        // data below.
        const Eigen::Matrix4f view = registry.get<ecs::Transform2D>(camera2D.entity).world4().inverse().eval();
        const Eigen::Matrix4f sceneToClip = registry.get<ecs::Camera>(camera2D.entity).projection * view;
        // Eigen and QMatrix4x4 both store column by column.
        projection = projection * d.aspectScale() * QMatrix4x4(sceneToClip.data()).transposed();
    }
    const std::array<float, 9> m = planar(projection);
    PaintData::Matrix3 value;
    std::copy(m.begin(), m.end(), value.data());
    try {
        tool.setPrimitive("projMatrix", Primitive(value));
    } catch (const DataException& exception) {
        QVX_LOG_DATA_EXCEPTION(channel(), exception);
    }
}

const StencilParameters& StencilPreview::parameters() const
{
    return impl_->parameters;
}

float StencilPreview::freeAngle() const
{
    return impl_->freeAngle;
}

std::array<float, 2> StencilPreview::bitmapFit(const QSize& size)
{
    const float w = float(size.width());
    const float h = float(size.height());
    // Written as negations so that an empty or invalid size gives the square fit instead of a
    // division by zero.
    if (!(w > 0.f) || !(h > 0.f))
        return { { 1.f, 1.f } };
    // 2048 x 1024 gives 1, 2 and 512 x 1024 gives 2, 1; a square gives 1, 1. The longer side keeps
    // factor 1 and fills -1..1.
    return h < w ? std::array<float, 2> { { 1.f, w / h } } : std::array<float, 2> { { h / w, 1.f } };
}

std::array<float, 2> StencilPreview::proceduralFit(int log2Width, int log2Height)
{
    // The same rule as bitmapFit, with the ratio taken from the exponents: 11 and 10 give m = 2
    // and the fit 1, 2, while 9 and 10 give m = 0.5 and the fit 2, 1.
    const float m = std::pow(2.f, float(log2Width - log2Height));
    if (m > 1.f)
        return { { 1.f, m } };
    return { { 1.f / m, 1.f } };
}

void StencilPreview::draw(
    K7Renderer::DrawList& list, const K7Renderer::DrawParameters&, OglUtils::OglContextData& context)
{
    Impl_& d = *impl_;
    if (!d.visible)
        return;
    // Loaded at the first visible draw, where a context is at hand. After a failure the pointer
    // stays null and the next draw tries again.
    if (!d.program) {
        d.program = K7Renderer::loadRenderableProgram(QStringLiteral("stencilPreview"), context);
        if (!d.program)
            return; // the loader logged why
    }
    const QSize size = d.viewerSize();
    // An empty viewer keeps the last screenScale. The values follow the same rule as aspectScale,
    // so the shader and the mouse code agree on coordinates.
    if (size.width() > 0 && size.height() > 0) {
        const float w = float(size.width());
        const float h = float(size.height());
        d.parameters.screenScale
            = w > h ? std::array<float, 2> { { w / h, 1.f } } : std::array<float, 2> { { 1.f, h / w } };
    }

    K7Renderer::DrawItem item;
    item.geometry = static_cast<const OglUtils::OglMesh*>(OGLHelpers::screenQuad());
    item.primitive = GL_TRIANGLES;
    item.program = d.program;
    // The uniforms are set from a snapshot, so the callback does not depend on Impl_ and later
    // edits do not alter an item already in the list.
    const auto copy = std::make_shared<const StencilParameters>(d.parameters);
    item.setUniforms = [copy](OglUtils::OglProgram::Binder& binder, K7Renderer::TexturesBinder& textures,
                           const K7Renderer::RendererParameters& renderer) {
        const StencilParameters& u = *copy;
        const std::array<float, 9> matrix = planar(u.aspectMatrix * u.userMatrix);
        // Sizes in texture units are multiplied by the fit so that lines look equally thick both
        // ways. For a 2:1 bitmap sx is 0.5 and sy is 1, giving a border of 0.005 by 0.01, which is
        // 0.01 screen units in each direction before the user's zoom.
        const float sx = u.aspectMatrix(0, 0);
        const float sy = u.aspectMatrix(1, 1);
        const float border[2] = { 0.01f * sx, 0.01f * sy };
        const float centreThickness[2] = { 0.005f * sx, 0.005f * sy };
        const float centreSize[2] = { 0.06f * sx, 0.06f * sy };
        OglUtils::setMat3(binder.uniform("stencil_matrix"), matrix.data());
        OglUtils::setVec2(binder.uniform("screen_scale"), u.screenScale.data());
        OglUtils::setVec2(binder.uniform("border_thickness"), border);
        OglUtils::setVec2(binder.uniform("center_thickness"), centreThickness);
        OglUtils::setVec2(binder.uniform("center_size"), centreSize);
        OglUtils::setFloat(binder.uniform("opacity"), u.opacity);
        OglUtils::setInt(binder.uniform("is_active"), u.isActive);
        OglUtils::setInt(binder.uniform("is_grayscale"), u.isGrayscale);
        OglUtils::setInt(binder.uniform("is_linear"), u.isLinear);
        // A target that stores linear colour converts on its own and needs no dither.
        const bool linearTarget = renderer.frame && renderer.frame->linearOutput;
        OglUtils::setInt(binder.uniform("convert_to_srgb_opt"), linearTarget ? 0 : 1);
        OglUtils::setInt(binder.uniform("dither"), linearTarget ? 0 : 1);
        OglUtils::setInt(binder.uniform("tiling"), u.tiling);
        textures.bind(binder, "sourceColor", u.texture, std::begin(kSourceSampler), std::end(kSourceSampler));
    };
    item.setStates = [](OglUtils::OglStates* states) { K7Renderer::setOverlayBlending(*states); };
    list.add(6, std::move(item));
}

} // namespace Qvx
