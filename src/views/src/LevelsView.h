#pragma once

#include "dataviews/src/AbstractDataView.h"

#include <memory>

namespace Qvx {

class HistogramView;
class ILevelSliders;
class PrimitiveView;
class ComboBox;

// The panel of a levels adjustment (a DataLevels: input range and gamma, output range, clamp), drawn over a
// histogram of the image the adjustment applies to. Each levels value is a colour; the component selector
// chooses which component the handles edit ("Red", "Green", "Blue") or all three at once ("Colors", "RGB",
// "Lum"). Auto sets the input range to the occupied range of the histogram, Invert swaps the output range and
// Reset restores the defaults, each as one undo step. Without a histogram every control is disabled.
//
// The owner gives the levels Object with setData and says what to analyse with setHistogramSource; the view
// generates the histogram while it is visible (on show, on a new source, and when the rendered input changes).
// Edits leave as the base view's requests. GUI thread only.
class LevelsView : public AbstractDataView
{
    Q_OBJECT

public:
    explicit LevelsView(QWidget* parent = nullptr);
    ~LevelsView() override;

    // `source` is the Object whose input image is analysed (a levels filter or a source reference) and
    // `channelType` the document channel shown. An invalid source drops the stored histogram.
    void setHistogramSource(const Object& source, int channelType);

    // The form's parts, for the panels that embed the view. The slider rows are null until their panels are
    // installed (PanelFactories).
    HistogramView* histogramView() const;
    ILevelSliders* inputSliders() const;
    ILevelSliders* outputSliders() const;
    ComboBox* componentSelector() const;
    PrimitiveView* clampInput() const;

protected:
    void updateFromData(const Object& object) override;
    void clearData() override;
    int watchMode() const override;
    void showEvent(QShowEvent* event) override;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
