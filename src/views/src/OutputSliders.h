#pragma once

#include "views/src/MultiSlider.h"

namespace Qvx {

// The levels editor's output strip: "minimum" (black) and "maximum" (white), drawn pointing up under the
// histogram. The two are not ordered: the output minimum may lie above the maximum, which inverts. GUI thread
// only.
class OutputSliders : public MultiSlider
{
    Q_OBJECT

public:
    explicit OutputSliders(QWidget* parent = nullptr);
    ~OutputSliders() override;

    void setDisplayRange(float minimum, float maximum, bool unclamped = false) override;

public slots:
    void setMinimumValue(float value) override;
    void setMaximumValue(float value) override;
    // The strip has no middle handle.
    void setMiddleValue(float) override { }
};

} // namespace Qvx
