/*
 * Matches mouse, key and modifier input against the bindings to pick a line mode and status flags,
 * and draws the preview of the next straight line. An accepted press commits its mode and holds
 * it; while it is held, keyboard and focus changes only reach the pending mode, which endStroke
 * then applies. The reference position ties the parts together: strokes set it, snap measures from
 * it, and the preview starts at it. A press in another view clears it.
 */
#include "paintedition/src/StrokeModifier.h"

#include "oglutils/src/OglMesh.h"
#include "oglutils/src/OglStates.h"
#include "paintedition/src/StrokeBindings.h"
#include "renderer/src/DrawList.h"
#include "renderer/src/DrawParameters.h"
#include "renderer/src/RenderableEntity.h"
#include "renderer/src/ScopedEntity.h"

#include <QMouseEvent>
#include <cmath>
#include <optional>

// Q_INIT_RESOURCE must be used outside any namespace.
static void registerPaintEditionResources()
{
    Q_INIT_RESOURCE(paintedition);
}

namespace Qvx {

void initPaintEditionResources()
{
    // A static local is initialised once, so repeated calls register nothing more; the comma
    // expression only gives the void call a value to store.
    static const bool registered = (registerPaintEditionResources(), true);
    (void)registered;
}

namespace {

const QPoint kNoReference(-1, -1);

// Modifier keys never form a binding of their own.
bool canBeBound(int key)
{
    // Takes the characters from Space to ydiaeresis, F1 to F35, and Tab. Shift, Control, Alt and a
    // key of 0 fall outside all three.
    return (key >= Qt::Key_Space && key <= Qt::Key_ydiaeresis) || (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        || key == Qt::Key_Tab;
}

} // namespace

struct StrokeModifier::Impl_
{
    StrokeModifier* owner = nullptr;
    std::shared_ptr<const StrokeBindings> bindings;
    int mode = Idle;
    // The mode to take once nothing is held; equal to `mode` whenever no gesture is running.
    int pendingMode = Idle;
    uint32_t status = 0;
    bool holding = false;
    QPoint referencePosition = kNoReference;
    QPoint cursorPosition;
    int hoverViewFlag = -1;
    int pressViewFlag = -1;
    const OglUtils::OglProgram* program = nullptr; // the context's program cache owns it
    std::unique_ptr<OglUtils::VertexBuffer> vertexBuffer;
    std::array<float, 9> windowToNDC {};
    std::optional<ecs::ScopedEntity> entity;

    bool mouseMatches(const char* name, const QMouseEvent& event, int key) const
    {
        const StrokeBinding b = bindings->binding(name);
        // Modifiers, buttons and key must all be equal, so one extra modifier or button is enough
        // to miss. An empty name counts as no binding.
        return !b.name.isEmpty() && b.modifiers == event.modifiers() && b.buttons == event.buttons() && b.key == key;
    }
    bool keyMatches(const char* name, int key) const
    {
        const StrokeBinding b = bindings->binding(name);
        // The test against 0 keeps a binding without a key from matching when no key is held.
        return !b.name.isEmpty() && b.key != 0 && b.key == key;
    }
    bool keyboardMatches(const char* name, Qt::KeyboardModifiers modifiers) const
    {
        const StrokeBinding b = bindings->binding(name);
        // Only bindings without a key qualify, since modifiers alone cannot satisfy one that asks
        // for a key.
        return !b.name.isEmpty() && b.modifiers == modifiers && b.key == 0;
    }

    // Every mode change passes through here. During a held press it only records the wish;
    // otherwise it applies it, and it signals only when the mode really changes.
    void commit(int m)
    {
        pendingMode = m;
        if (holding)
            return;
        const int old = std::exchange(mode, pendingMode);
        if (old == mode)
            return;
        emit owner->updatePaintable();
        // Neither Idle nor FreeForm shows a preview line, so starting a free-form stroke needs no
        // redraw from here. Other changes do ask for one.
        if (!(old == Idle && mode == FreeForm))
            emit owner->updateViewers();
    }

    // Never yields FreeForm, which only a mouse press can choose. If both line bindings match, the
    // straight one wins.
    void modeFromKeyboard(Qt::KeyboardModifiers modifiers)
    {
        if (keyboardMatches("STROKE_STRAIGHT_LINES", modifiers))
            commit(StraightLines);
        else if (keyboardMatches("STROKE_SNAPPED_LINES", modifiers))
            commit(SnappedLines);
        else
            commit(Idle);
    }

    uint32_t statusOf(int key) const
    {
        if (!canBeBound(key))
            return 0;
        // Both bindings may name the same key, in which case the result is 1 | 2 = 3.
        uint32_t value = 0;
        if (keyMatches("STROKE_WITHOUT_STENCIL", key))
            value |= WithoutStencil;
        if (keyMatches("CONTINUE_ACTION", key))
            value |= ContinueAction;
        return value;
    }
};

StrokeModifier::StrokeModifier(
    std::shared_ptr<const StrokeBindings> bindings, ecs::World* world, uint32_t maskBits, QObject* parent)
    : QObject(parent)
    , impl_(std::make_unique<Impl_>())
{
    static const int statusType = qRegisterMetaType<uint32_t>("uint32_t"); // queued and spied status signals
    (void)statusType;
    initPaintEditionResources();
    impl_->owner = this;
    // Falling back to a default set keeps the pointer non-null, so the matching helpers use it
    // unchecked.
    impl_->bindings = bindings ? std::move(bindings) : std::make_shared<const StrokeBindings>();
    if (world)
        impl_->entity.emplace(
            K7Renderer::registerRenderable(*world, this, maskBits, K7Renderer::RenderableSpace::Also3D));
}

// Defined here because the unique_ptr needs the complete Impl_ to destroy it.
StrokeModifier::~StrokeModifier() = default;

bool StrokeModifier::acceptPress(const QMouseEvent& event, int key, int viewFlag)
{
    Impl_& d = *impl_;
    if (viewFlag != d.pressViewFlag) {
        d.pressViewFlag = viewFlag;
        d.referencePosition = kNoReference; // a straight line never joins strokes of different views
    }
    // The flag keys combine with every stroke binding.
    if (d.keyMatches("STROKE_WITHOUT_STENCIL", key) || d.keyMatches("CONTINUE_ACTION", key))
        key = 0;
    int m = Idle;
    if (d.mouseMatches("STROKE_FREE_FORM", event, key))
        m = FreeForm;
    else if (d.mouseMatches("STROKE_STRAIGHT_LINES", event, key))
        m = StraightLines;
    else if (d.mouseMatches("STROKE_SNAPPED_LINES", event, key))
        m = SnappedLines;
    // A refused press leaves mode and hold untouched, though a change of view above has already
    // cleared the reference.
    if (m == Idle)
        return false;
    // Must come before the hold is set; the other way round the mode would only become pending and
    // the stroke would start in the old one.
    d.commit(m);
    d.holding = true;
    return true;
}

void StrokeModifier::endStroke()
{
    Impl_& d = *impl_;
    // A free-form stroke with no other mode waiting falls back to Idle. If a line modifier was
    // pressed meanwhile, the pending mode is StraightLines, so this is skipped and the commit
    // below applies it. A line mode that was not changed stays on, and so does its preview.
    if (d.mode == FreeForm && d.pendingMode == FreeForm)
        d.commit(Idle);
    d.holding = false;
    d.commit(d.pendingMode);
}

void StrokeModifier::notifyMove()
{
    if (impl_->holding)
        emit updateViewers();
}

void StrokeModifier::keyPressed(int key, Qt::KeyboardModifiers modifiers)
{
    Impl_& d = *impl_;
    d.modeFromKeyboard(modifiers);
    const uint32_t value = d.statusOf(key);
    if (value != d.status && d.status == 0) { // the first flag key held wins
        d.status = value;
        emit updateStrokeStatus(d.status);
    }
}

void StrokeModifier::keyReleased(int key, Qt::KeyboardModifiers modifiers)
{
    Impl_& d = *impl_;
    d.modeFromKeyboard(modifiers);
    // Only a key worth the active status ends it: with status 1, releasing a key worth 2 changes
    // nothing.
    if (d.status != 0 && d.statusOf(key) == d.status) {
        d.status = 0;
        emit updateStrokeStatus(0);
    }
}

void StrokeModifier::focusIn(int viewFlag, Qt::KeyboardModifiers modifiers)
{
    // The press flag is -1 until the first press, so neither view, 4 or 8, takes a mode from focus
    // before then.
    if (viewFlag == impl_->pressViewFlag)
        impl_->modeFromKeyboard(modifiers);
}

void StrokeModifier::focusOut(int viewFlag)
{
    // Goes through commit, so losing focus in mid-stroke takes effect only at the release.
    if (viewFlag == impl_->pressViewFlag)
        impl_->commit(Idle);
}

void StrokeModifier::setCursorPosition(QPoint point)
{
    impl_->cursorPosition = point;
}

void StrokeModifier::setHoverViewFlag(int flag)
{
    impl_->hoverViewFlag = flag;
}

void StrokeModifier::resetReferencePosition()
{
    impl_->referencePosition = kNoReference;
}

bool StrokeModifier::isStraightLineMode() const
{
    return impl_->mode == StraightLines || impl_->mode == SnappedLines;
}

int StrokeModifier::mode() const
{
    return impl_->mode;
}

uint32_t StrokeModifier::status() const
{
    return impl_->status;
}

bool StrokeModifier::hasReferencePosition() const
{
    return impl_->referencePosition != kNoReference;
}

QPoint StrokeModifier::referencePosition() const
{
    return impl_->referencePosition;
}

void StrokeModifier::setReferencePosition(QPoint point)
{
    impl_->referencePosition = point;
}

QPoint StrokeModifier::cursorPosition() const
{
    return impl_->cursorPosition;
}

// Turns the line from the reference to the point onto the nearest multiple of the step and keeps
// its length. With reference (0, 0) and point (100, 20), the angle 0.197 is 0.75 steps and rounds
// to one; the length 101.98 then gives (98, 26), as the casts drop the fractions. In other modes
// the point comes back unchanged.
QPoint StrokeModifier::snap(QPoint point) const
{
    if (impl_->mode != SnappedLines)
        return point;
    const QPoint r = impl_->referencePosition;
    const int dx = point.x() - r.x();
    const int dy = point.y() - r.y();
    const double step = 0.2617994;
    const double angle = std::floor(std::atan2(double(dy), double(dx)) / step + 0.5) * step;
    const double length = std::sqrt(double(dx) * dx + double(dy) * dy);
    return QPoint(r.x() + int(std::cos(angle) * length), r.y() + int(std::sin(angle) * length));
}

bool StrokeModifier::showsPreview(int viewMask) const
{
    const Impl_& d = *impl_;
    // The cursor must be over the view that was pressed, since the reference is in that view's
    // pixels, and the frame's mask must include that view.
    return isStraightLineMode() && hasReferencePosition() && d.pressViewFlag == d.hoverViewFlag
        && (d.pressViewFlag & viewMask) != 0;
}

} // namespace Qvx

namespace Qvx {

namespace {

const OglUtils::VertexAttributeDesc kLineLayout[] = { { OglUtils::Position, 3, 0, 0 }, {} };

} // namespace

// Scales x by 2/w and y by -2/h, then shifts by (-1, 1). For 200 × 100, the corner (0, 0) goes to
// (-1, 1) and (200, 100) to (1, -1). Both sizes must be non-zero.
std::array<float, 9> StrokeModifier::windowToNDC(int width, int height)
{
    const float w = float(width);
    const float h = float(height);
    return { 2.f / w, 0.f, 0.f, 0.f, -2.f / h, 0.f, -1.f, 1.f, 1.f };
}

void StrokeModifier::draw(
    K7Renderer::DrawList& list, const K7Renderer::DrawParameters& parameters, OglUtils::OglContextData& context)
{
    if (!showsPreview(int(parameters.cameraMaskBits())))
        return;
    Impl_& d = *impl_;
    // Loaded on the first frame that shows a preview. After a failed load the pointer stays null,
    // so the next such frame tries again.
    if (!d.program) {
        d.program = K7Renderer::loadRenderableProgram(QStringLiteral("straightLines"), context);
        if (!d.program)
            return; // the loader logged why
    }
    const QPoint end = snap(d.cursorPosition);
    // The third component of 1 is what lets the translation column of the 3 × 3 window transform
    // act on the points.
    const std::array<float, 6> vertices
        = { float(d.referencePosition.x()), float(d.referencePosition.y()), 1.f, float(end.x()), float(end.y()), 1.f };
    // Two vertices: a fresh buffer each frame costs nothing worth keeping one for.
    d.vertexBuffer = std::make_unique<OglUtils::VertexBuffer>(2, kLineLayout);
    d.vertexBuffer->upload(vertices.data(), GL_STREAM_DRAW);

    const ecs::Camera::Viewport& viewport = parameters.camera.viewport;
    d.windowToNDC = windowToNDC(viewport.max().x() - viewport.min().x(), viewport.max().y() - viewport.min().y());
    const std::array<float, 9> transform = d.windowToNDC;
    const std::array<float, 2> reference = { float(d.referencePosition.x()), float(d.referencePosition.y()) };

    K7Renderer::DrawItem item;
    // The item only points at the buffer, which this object owns and replaces on its next draw, so
    // the list must be finished with it by then.
    item.geometry = static_cast<const OglUtils::VertexBuffer*>(d.vertexBuffer.get());
    item.primitive = GL_LINES;
    item.program = d.program;
    // The transform and reference are captured by value, so the callback does not depend on this
    // object's later state.
    item.setUniforms = [transform, reference](OglUtils::OglProgram::Binder& binder, K7Renderer::TexturesBinder&,
                           const K7Renderer::RendererParameters&) {
        OglUtils::setMat3(binder.uniform("windowToNDC"), transform.data());
        OglUtils::setVec2(binder.uniform("ref_position"), reference.data());
    };
    item.setStates = [](OglUtils::OglStates* states) {
        K7Renderer::setOverlayBlending(*states);
        states->set(OglUtils::OglStates::LineSmooth, true);
    };
    list.add(6, std::move(item));
}

} // namespace Qvx
