#pragma once

#include "data/src/DataType.h"
#include "views/src/PrimitiveEditor.h"

#include <memory>

namespace Qvx {

class Color4Button;
class ColorButton;
class GrayScaleSlider;

// An RGB colour (Float3) on a colour button. Only a real change is emitted: equal floats are no change, a NaN
// component always is one.
//
// GUI thread only, as the other editors of this header.
class Color3Editor : public PrimitiveEditor
{
    Q_OBJECT

public:
    explicit Color3Editor(bool linearMode);
    ~Color3Editor() override;

    void setValue(const Primitive& value) override;
    QWidget* widget() override;
    ColorButton* button() const;
    PaintData::Float3 color() const;
    void setColorDialogTitle(const QString& title);

public slots:
    void setColor(Qvx::PaintData::Float3 color);

private:
    std::unique_ptr<ColorButton> button_;
    PaintData::Float3 color_ = PaintData::Float3::Zero();
};

// An RGBA colour (Float4) on a colour button with an alpha slider, under the same rule of change as Color3Editor.
class Color4Editor : public PrimitiveEditor
{
    Q_OBJECT

public:
    explicit Color4Editor(bool linearMode);
    ~Color4Editor() override;

    void setValue(const Primitive& value) override;
    QWidget* widget() override;
    Color4Button* button() const;
    PaintData::Float4 color() const;
    void setColorDialogTitle(const QString& title);

public slots:
    void setColor(Qvx::PaintData::Float4 color);

private:
    std::unique_ptr<Color4Button> button_;
    PaintData::Float4 color_ { 0.f, 0.f, 0.f, 1.f };
};

// A grey level on a grey-scale slider, stored either as one Float or as a grey Float3 (v, v, v): the editor
// answers in the kind it was last given.
class GrayScaleEditor : public PrimitiveEditor
{
    Q_OBJECT

public:
    GrayScaleEditor(bool linearMode, bool signedRange);
    ~GrayScaleEditor() override;

    void setValue(const Primitive& value) override;
    QWidget* widget() override;
    GrayScaleSlider* slider() const;
    bool isColor3() const { return asColor3_; }

public slots:
    void onColorChanged(float value);

private:
    std::unique_ptr<GrayScaleSlider> slider_;
    bool asColor3_ = false;
};

} // namespace Qvx
