#pragma once

#include "dataviews/src/AbstractDataView.h"

#include <memory>

namespace Qvx {

// The properties of a compare mask: the channel layer operands read, the two operands ("Layers Below", "This
// Layer", "This Mask", "Constant") around the operation, the constant, tolerance (for "within tolerance" only)
// and hardness, each edit one step of the effect's own history; under them the histograms of both operands,
// green for the left and blue for the right, a constant as one narrow bin. Histograms are computed only while
// the panel is shown. Data errors of a refresh are logged on "Compare Mask View". GUI thread only.
class EffectCompareOpView : public AbstractDataView
{
    Q_OBJECT

public:
    explicit EffectCompareOpView(QWidget* parent = nullptr);
    ~EffectCompareOpView() override;

    class Impl_;

protected:
    void showEvent(QShowEvent* event) override;
    void updateFromData(const Object& object) override;
    void clearData() override { }
    int watchMode() const override { return 1; }

private:
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
