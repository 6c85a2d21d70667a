#pragma once

#include <QColor>
#include <QToolButton>

namespace Qvx {

// One swatch of the colour-tag palette. Its size, border and colour come from the style sheet, which selects
// the tag through the "color" property and may ask for a diagonal (the swatch of no tag). GUI thread only.
class ColorPaletteButton : public QToolButton
{
    Q_OBJECT
    Q_PROPERTY(int color READ color WRITE setColor)
    Q_PROPERTY(bool drawDiagonal READ drawDiagonal WRITE setDrawDiagonal)
    Q_PROPERTY(QColor diagonalColor READ diagonalColor WRITE setDiagonalColor)

public:
    explicit ColorPaletteButton(QWidget* parent = nullptr);

    int color() const { return color_; }
    // Re-polishes, so the style sheet's rules on the tag apply; nothing when unchanged.
    void setColor(int color);
    bool drawDiagonal() const { return drawDiagonal_; }
    void setDrawDiagonal(bool draw);
    QColor diagonalColor() const { return diagonalColor_; }
    void setDiagonalColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int color_ = 0;
    bool drawDiagonal_ = false;
    QColor diagonalColor_;
};

} // namespace Qvx
