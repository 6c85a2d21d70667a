#pragma once

#include "data/src/DataType.h"
#include "data/src/DataValueMetaTypes.h"

#include <QColor>
#include <QWidget>
#include <memory>

namespace Qvx {

class ColorButton;
class Slider;

// A colour with alpha in one row: the colour button (red, green, blue), a label "A" and an alpha slider 0..1.
// A change of either part, or a setValue that changes the value, emits valueChanged once with all four
// components. An alpha outside 0..1 is stored as given while the slider shows it clamped. GUI thread only.
class Color4Button : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(Qvx::PaintData::Float4 value READ value WRITE setValue NOTIFY valueChanged USER true)
    Q_PROPERTY(QString label READ label WRITE setColorDialogTitle)
    Q_PROPERTY(bool linearMode READ linearMode WRITE setLinearMode)

public:
    explicit Color4Button(QWidget* parent = nullptr);
    ~Color4Button() override;

    PaintData::Float4 value() const;
    QString label() const;
    bool linearMode() const;
    // The stored value as it stands, without conversion.
    QColor color() const;
    ColorButton* colorButton() const;
    Slider* alphaSlider() const;

public slots:
    void setColorDialogTitle(QString title);
    void setLinearMode(bool linear);
    void setValue(Qvx::PaintData::Float4 value);
    void setColor(QColor color);

signals:
    void valueChanged(Qvx::PaintData::Float4 value);

private:
    class Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
