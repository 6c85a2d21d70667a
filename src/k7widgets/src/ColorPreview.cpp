/*
 * Paints two colours side by side and answers a press on either with its stored, unconverted
 * colour. Painting and hit testing use the same split column, so they agree on the parts. A press
 * leaves both colours as they are; a receiver that wants a change calls the setters.
 */
#include "k7widgets/src/ColorPreview.h"

#include "k7widgets/src/ScaleDelegate.h"

#include <QMouseEvent>
#include <QPainter>

namespace Qvx {

ColorPreview::ColorPreview(QWidget* parent)
    : QFrame(parent)
    , scale_(QSharedPointer<PassThroughDelegate>::create())
{
}

ColorPreview::~ColorPreview() = default;

void ColorPreview::setColor(const Rgb& color)
{
    color_ = color;
    repaint();
}

void ColorPreview::setReferenceColor(const Rgb& color)
{
    reference_ = color;
    repaint();
}

void ColorPreview::setScaleDelegate(QSharedPointer<ScaleDelegate> delegate)
{
    // Keeps the pointer non-null, which paintEvent relies on.
    scale_ = delegate ? std::move(delegate) : QSharedPointer<PassThroughDelegate>::create();
}

// For contents 100 wide from column 0 this gives 66: the left part covers 0 to 66, the right part
// 66 to 99.
int ColorPreview::splitColumn() const
{
    const QRect r = contentsRect();
    return r.left() - static_cast<int>(static_cast<float>(r.width()) * -0.66f);
}

QRect ColorPreview::leftPart() const
{
    QRect part = contentsRect();
    part.setRight(splitColumn());
    return part;
}

QRect ColorPreview::rightPart() const
{
    QRect part = contentsRect();
    part.setLeft(splitColumn());
    return part;
}

void ColorPreview::mousePressEvent(QMouseEvent* event)
{
    // Tested first because the shared split column shows the reference colour, which is painted
    // last.
    if (rightPart().contains(event->pos()))
        emit colorChanged(reference_);
    else if (leftPart().contains(event->pos()))
        emit colorChanged(color_);
}

void ColorPreview::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    const auto shown = [this](const Rgb& c) {
        // QColor clamps what lies outside 0..1 only with a warning; the swatch shows the clamped colour.
        const Rgb d = clampToUnit(Rgb(scale_->toDisplay(c.x()), scale_->toDisplay(c.y()), scale_->toDisplay(c.z())));
        return QColor::fromRgbF(d.x(), d.y(), d.z());
    };
    QPainter painter(this);
    painter.fillRect(leftPart(), shown(color_));
    painter.fillRect(rightPart(), shown(reference_));
}

} // namespace Qvx
