#pragma once

#include "k7widgets/src/ColorTypes.h"
#include "k7widgets/src/StylableWidget.h"

#include <memory>

namespace Qvx {

// The colour editor: three vertical channel sliders ("slider1".."slider3", H S V or R G B, switched by
// "switchMode") with their number fields, a saturation/value spectrum with the number fields of the other
// model, a two-part preview whose right part restores the colour last given with setColor, a screen picker
// ("colorPicker": press and drag anywhere) and the "dynamic" button that makes the ramps follow the colour.
// The colour is kept as RGB and HSV at once: whichever side a control edits is stored as entered and the other
// recomputed. In linear mode the stored colour is linear-light while tracks, spectrum and preview show sRGB;
// the number fields always show stored values. GUI thread only.
class ColorWidget : public Style::StylableWidget
{
    Q_OBJECT

public:
    explicit ColorWidget(bool linearMode, QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~ColorWidget() override;

    PaintData::Float3 color() const;
    // Also the preview's reference colour; no signal.
    void setColor(const PaintData::Float3& color);
    // The stored colour is not converted; no signal.
    void setLinearMode(bool linearMode);

    // The screen picker, on "colorPicker".
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // After every change made through the editor's own controls.
    void colorChanged(Qvx::PaintData::Float3 color);

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace Qvx
