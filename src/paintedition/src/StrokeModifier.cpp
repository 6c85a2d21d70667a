#include "paintedition/src/StrokeModifier.h"

#include "paintedition/src/StraightLinePreview.h"
#include "paintedition/src/StrokeBindings.h"

#include <QMouseEvent>
#include <cmath>

namespace Qvx {

namespace {

const QPoint kNoReference(-1, -1);

// Modifier keys never form a binding of their own.
bool canBeBound(int key)
{
    return (key >= Qt::Key_Space && key <= Qt::Key_ydiaeresis) || (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        || key == Qt::Key_Tab;
}

} // namespace

struct StrokeModifier::Impl_
{
    StrokeModifier* owner = nullptr;
    std::shared_ptr<const StrokeBindings> bindings;
    int mode = Idle;
    int pendingMode = Idle;
    uint32_t status = 0;
    bool holding = false;
    QPoint referencePosition = kNoReference;
    QPoint cursorPosition;
    int hoverViewFlag = -1;
    int pressViewFlag = -1;
    std::unique_ptr<StraightLinePreview> preview; // made at the first draw, with the GL context current

    bool mouseMatches(const char* name, const QMouseEvent& event, int key) const
    {
        const StrokeBinding b = bindings->binding(name);
        return !b.name.isEmpty() && b.modifiers == event.modifiers() && b.buttons == event.buttons() && b.key == key;
    }
    bool keyMatches(const char* name, int key) const
    {
        const StrokeBinding b = bindings->binding(name);
        return !b.name.isEmpty() && b.key != 0 && b.key == key;
    }
    bool keyboardMatches(const char* name, Qt::KeyboardModifiers modifiers) const
    {
        const StrokeBinding b = bindings->binding(name);
        return !b.name.isEmpty() && b.modifiers == modifiers && b.key == 0;
    }

    void commit(int m)
    {
        pendingMode = m;
        if (holding)
            return;
        const int old = std::exchange(mode, pendingMode);
        if (old == mode)
            return;
        emit owner->updatePaintable();
        if (!(old == Idle && mode == FreeForm))
            emit owner->updateViewers();
    }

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
        uint32_t value = 0;
        if (keyMatches("STROKE_WITHOUT_STENCIL", key))
            value |= WithoutStencil;
        if (keyMatches("CONTINUE_ACTION", key))
            value |= ContinueAction;
        return value;
    }
};

StrokeModifier::StrokeModifier(std::shared_ptr<const StrokeBindings> bindings, QObject* parent)
    : QObject(parent)
    , impl_(std::make_unique<Impl_>())
{
    static const int statusType = qRegisterMetaType<uint32_t>("uint32_t"); // queued and spied status signals
    (void)statusType;
    impl_->owner = this;
    impl_->bindings = bindings ? std::move(bindings) : std::make_shared<const StrokeBindings>();
}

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
    if (m == Idle)
        return false;
    d.commit(m);
    d.holding = true;
    return true;
}

void StrokeModifier::endStroke()
{
    Impl_& d = *impl_;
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
    if (d.status != 0 && d.statusOf(key) == d.status) {
        d.status = 0;
        emit updateStrokeStatus(0);
    }
}

void StrokeModifier::focusIn(int viewFlag, Qt::KeyboardModifiers modifiers)
{
    if (viewFlag == impl_->pressViewFlag)
        impl_->modeFromKeyboard(modifiers);
}

void StrokeModifier::focusOut(int viewFlag)
{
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
    return isStraightLineMode() && hasReferencePosition() && d.pressViewFlag == d.hoverViewFlag
        && (d.pressViewFlag & viewMask) != 0;
}

} // namespace Qvx

namespace Qvx {

bool StrokeModifier::drawPreview(OglUtils::OglProgramCache& cache, const QRect& viewport, int viewMask)
{
    if (!showsPreview(viewMask))
        return false;
    Impl_& d = *impl_;
    if (!d.preview)
        d.preview = std::make_unique<StraightLinePreview>();
    return d.preview->draw(cache, viewport, d.referencePosition, snap(d.cursorPosition));
}

} // namespace Qvx
