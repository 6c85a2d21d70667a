#pragma once

#include "k7widgets/src/ColorTypes.h"

#include <QFrame>
#include <QSharedPointer>

namespace Qvx {

class ScaleDelegate;

// A swatch in two parts: the current colour on the left two thirds, the reference colour (the one to return to)
// on the right. A press emits the stored colour of the part pressed. The scale delegate converts each channel
// for display only. GUI thread only.
class ColorPreview : public QFrame
{
    Q_OBJECT

public:
    explicit ColorPreview(QWidget* parent = nullptr);
    ~ColorPreview() override;

    Rgb color() const { return color_; }
    Rgb referenceColor() const { return reference_; }
    // Both repaint at once.
    void setColor(const Rgb& color);
    void setReferenceColor(const Rgb& color);
    // An empty pointer means pass-through; no repaint.
    void setScaleDelegate(QSharedPointer<ScaleDelegate> delegate);

signals:
    void colorChanged(Rgb color);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The column where the reference part begins (it belongs to both parts; the reference is drawn last).
    int splitColumn() const;
    QRect leftPart() const;
    QRect rightPart() const;

    Rgb color_ = Rgb::Zero();
    Rgb reference_ = Rgb::Zero();
    QSharedPointer<ScaleDelegate> scale_;
};

} // namespace Qvx
