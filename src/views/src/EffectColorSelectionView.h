#pragma once

#include "dataviews/src/AbstractDataView.h"

#include <memory>

namespace Qvx {

// The properties of a colour-selection mask: the "ID Mask" bitmap it reads, its output value, hardness and
// tolerance (each edit one step on the effect's own undo stack), and its chosen colours, one row each. "Pick
// color" (P) shows the source in the viewport and starts the viewport's colour picker; the picked texel of the
// source, or of the picked texture set's mesh map of the same usage, is added once as "Add selected color", and
// the previous display comes back from the event loop whatever the pick gave. Errors are logged on "Effect Select
// Color View". GUI thread only.
class EffectColorSelectionView : public AbstractDataView
{
    Q_OBJECT

public:
    explicit EffectColorSelectionView(QWidget* parent = nullptr);
    ~EffectColorSelectionView() override;

    class Impl_;

protected:
    void updateFromData(const Object& object) override;
    void clearData() override { }
    int watchMode() const override { return 0; }

private:
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
