/*
 * Turns mouse input on a strip into changes of its child handles' values and paints each handle
 * with its label. Mouse moves set the hover flags, and a press or double click acts on the handle
 * they marked. Drags and typed text both pass through clamped() and then setValue(), which moves
 * the handle and emits valueChanged. A handle's pixel position derives from its value, the display
 * range and the strip's width, so updatePosition() has to run again when one of these changes.
 */
#include "views/src/MultiSlider.h"

#include "k7widgets/src/DoubleValidator.h"
#include "views/src/HistogramDisplayOptions.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>
#include <QWidgetAction>
#include <cmath>

namespace Qvx {

MultiSlider::MultiSlider(QWidget* parent)
    : QWidget(parent)
{
    // The label's ascent, then the 13-pixel marker, with the remaining 4 pixels between the text
    // baseline and the marker.
    setFixedHeight(QFontMetrics(QFont()).ascent() + 17);
    // Without tracking, moves would arrive only while a button is held and no handle could be
    // marked as hovered before the press.
    setMouseTracking(true);
}

MultiSlider::~MultiSlider() = default;

QList<MultiSlider::Handle_*> MultiSlider::handles() const
{
    QList<Handle_*> out;
    for (QObject* child : children()) {
        if (auto* handle = qobject_cast<Handle_*>(child))
            out << handle;
    }
    return out;
}

MultiSlider::Handle_* MultiSlider::handle(const QString& name) const
{
    return findChild<Handle_*>(name);
}

QMenu* MultiSlider::popup() const
{
    return menu_;
}

float MultiSlider::valueOf(const char* name) const
{
    const Handle_* found = handle(QLatin1String(name));
    return found ? found->value() : 0.f;
}

float MultiSlider::minimumValue() const
{
    return valueOf("minimum");
}

float MultiSlider::maximumValue() const
{
    return valueOf("maximum");
}

float MultiSlider::middleValue() const
{
    return valueOf("middle");
}

void MultiSlider::setDisplayOptions(QSharedPointer<HistogramDisplayOptions> options)
{
    // The previous options must stop driving the range before they are replaced. With null options
    // the strip keeps the range it last had.
    disconnect(optionsConnection_);
    options_ = std::move(options);
    if (!options_)
        return;
    HistogramDisplayOptions* shown = options_.data();
    const auto follow = [this, shown] { setDisplayRange(shown->rangeMin(), shown->rangeMax(), shown->unclamped()); };
    optionsConnection_ = connect(shown, &HistogramDisplayOptions::rangeChanged, this, follow);
    follow();
}

QMetaObject::Connection MultiSlider::connectValuesChanged(QObject* context, std::function<void()> slot)
{
    return connect(this, &MultiSlider::valuesChanged, context, std::move(slot));
}

void MultiSlider::enterPressed()
{
    if (menu_)
        menu_->close();
}

void MultiSlider::mouseMoveEvent(QMouseEvent* event)
{
    const QList<Handle_*> all = handles();
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    bool claimed = false;
    // Qt paints later children on top, so the backward walk reaches the topmost handle first. Once
    // one has claimed the move, the others are still visited so that they drop their hover mark.
    for (auto it = all.crbegin(); it != all.crend(); ++it) {
        if ((*it)->handleMove(event->x(), shift, !claimed))
            claimed = true;
    }
}

void MultiSlider::mousePressEvent(QMouseEvent* event)
{
    const QList<Handle_*> all = handles();
    for (auto it = all.crbegin(); it != all.crend(); ++it) {
        if ((*it)->isHovered()) {
            (*it)->startDrag(event->x());
            return;
        }
    }
}

void MultiSlider::mouseReleaseEvent(QMouseEvent*)
{
    for (Handle_* handle : handles())
        handle->endDrag();
}

void MultiSlider::mouseDoubleClickEvent(QMouseEvent*)
{
    const QList<Handle_*> all = handles();
    for (auto it = all.crbegin(); it != all.crend(); ++it) {
        if ((*it)->isHovered()) {
            editValue(*it);
            return;
        }
    }
}

void MultiSlider::editValue(Handle_* handle)
{
    // Parentless, the pop-up is not one of the strip's children, which are all handles.
    QMenu menu;
    auto* action = new QWidgetAction(&menu);
    auto* edit = new QLineEdit(&menu);
    edit->setFrame(false);
    edit->setText(QLocale::system().toString(handle->value(), 'f', 3));
    edit->selectAll();
    // This local is destroyed before the menu that holds the edit, which is why it is detached at
    // the end.
    const DoubleValidator validator(3);
    edit->setValidator(&validator);
    action->setDefaultWidget(edit);
    menu.addAction(action);
    menu.setFocus();
    edit->setFocus();
    menu_ = &menu;
    connect(edit, &QLineEdit::returnPressed, this, &MultiSlider::enterPressed);
    // exec() runs a nested event loop in which the handle may be deleted; the typed text is then
    // dropped.
    const QPointer<Handle_> guarded(handle);
    menu.exec(handle->mapToGlobal(QPoint(0, 0)));
    menu_ = nullptr;
    // Any way of closing applies the text, Escape included.
    if (guarded)
        guarded->setValue(guarded->clamped(static_cast<float>(validator.parse(edit->text()))));
    edit->setValidator(nullptr);
}

void MultiSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().brush(QPalette::Window));
}

void MultiSlider::resizeEvent(QResizeEvent* event)
{
    for (Handle_* handle : handles())
        handle->updatePosition();
    QWidget::resizeEvent(event);
}

MultiSlider::Handle_::Handle_(MultiSlider* strip, const QColor& color, const QString& name, bool flipped)
    : QWidget(strip)
    , strip_(strip)
    , flipped_(flipped)
    , color_(color)
{
    setObjectName(name);
    setMouseTracking(true);
}

MultiSlider::Handle_::~Handle_() = default;

int MultiSlider::Handle_::position() const
{
    // Example: on a strip 210 wide with range 0 to 1, value 0.25 gives 0.25 * 200 + 5 = 55, and
    // valueFromPosition(55) gives 50 / 200 = 0.25 back. The two ends of the range must differ,
    // since their difference is the divisor.
    const float width = static_cast<float>(strip_->width() - 10);
    return static_cast<int>((value_ - rangeMin_) / (rangeMax_ - rangeMin_) * width) + 5;
}

float MultiSlider::Handle_::valueFromPosition(float x) const
{
    const float width = static_cast<float>(strip_->width() - 10);
    // A strip too narrow to map onto keeps the value rather than dividing by zero.
    if (width <= 0.f)
        return value_;
    const float d = x - 5.f;
    if (d < 0.f)
        return rangeMin_;
    if (d > width)
        return rangeMax_;
    return rangeMin_ + (rangeMax_ - rangeMin_) * d / width;
}

void MultiSlider::Handle_::setValue(float value)
{
    // Stops listeners that push the same value back from causing another round of signals. The
    // value is not clamped here, so callers that need the bounds apply clamped() first.
    if ((rangeMax_ - rangeMin_) * 0.000001f > std::fabs(value - value_))
        return;
    value_ = value;
    updatePosition();
    emit valueChanged(value_);
}

float MultiSlider::Handle_::clamped(float value) const
{
    if (unclamped_)
        return value;
    // The order decides crossed bounds: with minimum 0.6 and maximum 0.4, a value of 0.5 first
    // becomes 0.4 and then 0.6.
    if (value > maxValue_)
        value = maxValue_;
    if (value < minValue_)
        value = minValue_;
    return value;
}

QString MultiSlider::Handle_::label(float value)
{
    const QLocale locale = QLocale::system();
    QString text = locale.toString(value, 'f', 3);
    const QString point = locale.decimalPoint();
    // 1.500 becomes 1.5 and 2.000 becomes 2. Text without a decimal point is skipped, since its
    // trailing zeros would be significant.
    if (text.contains(point)) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(point))
            text.chop(point.size());
    }
    return text;
}

void MultiSlider::Handle_::setDisplayRange(float minimum, float maximum, bool unclamped, bool followRange)
{
    rangeMin_ = minimum;
    rangeMax_ = maximum;
    unclamped_ = unclamped;
    // Sticky: once a call has asked for it, a later call with false does not switch it off.
    followRange_ = followRange_ || followRange;
    updatePosition();
    if (followRange_)
        updateValueRange();
}

bool MultiSlider::Handle_::handleMove(int x, bool shift, bool mayHover)
{
    if (dragging_) {
        float target = static_cast<float>(x);
        // Shift slows the drag to a tenth, measured from the last x seen without Shift: with the
        // anchor at 100 and the pointer at 150, the target is 105. Without Shift the anchor
        // follows the pointer.
        if (shift)
            target = 0.9f * static_cast<float>(anchorX_) + 0.1f * static_cast<float>(x);
        else
            anchorX_ = x;
        setValue(clamped(valueFromPosition(target)));
        hovered_ = true;
        return true;
    }
    const int p = position();
    // The ten columns the marker covers, so a tip at 55 is hit from 51 to 60. The label is not
    // part of the hit area.
    const bool hovered = mayHover && p - 4 <= x && x <= p + 5;
    if (hovered != hovered_) {
        hovered_ = hovered;
        update();
    }
    return hovered_;
}

void MultiSlider::Handle_::startDrag(int x)
{
    dragging_ = true;
    // Raising makes this handle the last child, so the strip's backward walks visit it first from
    // now on.
    raise();
    update();
    anchorX_ = x;
}

void MultiSlider::Handle_::setMinValue(float minValue)
{
    minValue_ = minValue;
}

void MultiSlider::Handle_::setMaxValue(float maxValue)
{
    maxValue_ = maxValue;
}

void MultiSlider::Handle_::updateValueRange()
{
    minValue_ = rangeMin_;
    maxValue_ = rangeMax_;
}

void MultiSlider::Handle_::updatePosition()
{
    const int p = position();
    const QFontMetrics metrics { QFont() };
    // The label is centred on the tip, then pushed back inside the strip, and the widget spans
    // both label and marker. Example: strip width 210, tip at 205, label 30 wide: the label's left
    // goes from 190 to 180, the widget starts at 180, and the marker is drawn at 205 - 180 - 4 =
    // 21 inside it.
    const int w = metrics.horizontalAdvance(label(value_));
    int labelLeft = p - w / 2;
    if (labelLeft <= 0)
        labelLeft = 0;
    labelLeft = std::min(labelLeft, strip_->width() - w);
    const int left = std::min(labelLeft, p - 4);
    const int height = strip_->height();
    move(left, 0);
    resize(std::max(w, 9), height);
    // Painting mirrors a flipped marker vertically about this origin, so its tip, 12 below the
    // origin otherwise, lands at y = 1.
    shapeOrigin_ = QPoint(p - left - 4, flipped_ ? 13 : height - 13);
    labelOrigin_ = QPoint(labelLeft - left, flipped_ ? height - metrics.descent() : metrics.ascent());
    strip_->update();
}

// Qt passes an ignored mouse event on to the parent, with the position in the strip's coordinates.
// Presses and releases, not overridden here, go up the same way.
void MultiSlider::Handle_::mouseMoveEvent(QMouseEvent* event)
{
    // The strip handles every move.
    event->ignore();
}

// Needed when the pointer leaves the strip altogether, since no further move would then reach
// handleMove() to clear the mark.
void MultiSlider::Handle_::leaveEvent(QEvent*)
{
    hovered_ = false;
    update();
}

void MultiSlider::Handle_::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.save();
    painter.translate(shapeOrigin_);
    if (flipped_)
        painter.scale(1, -1);
    // The inner shape is one pixel smaller, so the outer one remains visible as an outline that
    // turns dark red on hover.
    const QPoint outer[] = { { 0, 0 }, { 9, 0 }, { 9, 8 }, { 4, 12 }, { 0, 8 } };
    const QPoint inner[] = { { 1, 1 }, { 8, 1 }, { 8, 7 }, { 4, 11 }, { 1, 7 } };
    painter.setBrush(hovered_ ? QColor(Qt::darkRed) : QColor(Qt::gray));
    painter.drawPolygon(outer, 5);
    painter.setBrush(color_);
    painter.drawPolygon(inner, 5);
    painter.restore();
    painter.setPen(hovered_ ? QColor(Qt::white) : QColor(Qt::gray));
    painter.drawText(labelOrigin_, label(value_));
}

} // namespace Qvx
