/*
 * Draws a tool button with an optional diagonal over it, and refreshes its look whenever a
 * property really changes.
 */
#include "widgets/src/ColorPaletteButton.h"

#include "k7widgets/src/StyleProperties.h"

#include <QPainter>

namespace Qvx {

ColorPaletteButton::ColorPaletteButton(QWidget* parent)
    : QToolButton(parent)
{
}

void ColorPaletteButton::setColor(int color)
{
    if (color == color_)
        return;
    color_ = color;
    repolishWidget(this);
}

void ColorPaletteButton::setDrawDiagonal(bool draw)
{
    if (draw == drawDiagonal_)
        return;
    drawDiagonal_ = draw;
    repaint();
}

void ColorPaletteButton::setDiagonalColor(const QColor& color)
{
    if (color == diagonalColor_)
        return;
    diagonalColor_ = color;
    repaint();
}

void ColorPaletteButton::paintEvent(QPaintEvent* event)
{
    // The base paints first so that the line lies on top.
    QToolButton::paintEvent(event);
    if (!drawDiagonal_)
        return;
    QPainter painter(this);
    painter.setPen(QPen(diagonalColor_, 2, Qt::SolidLine));
    painter.setBrush(Qt::NoBrush);
    // Runs from bottom left to top right, 2 pixels in: (2, 18) to (18, 2) on a 20 by 20 button.
    painter.drawLine(QPoint(2, height() - 2), QPoint(width() - 2, 2));
}

} // namespace Qvx
