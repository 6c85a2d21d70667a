#pragma once

#include "dataviews/src/AbstractDataView.h"

#include <memory>

namespace Qvx {

// The panel of an anchor point (a DataActionAnchor): its name, and the live list of the places of the edited
// stack that reference it, one button per referencing action ("Layer" or "Layer - Effect"). Hovering a button
// lights the referencing rows up ("referenceHover"); a left press makes that action the edited action and the
// edition target. The list is rebuilt at every index change of the edited stack's undo stack; entries that
// stay keep their widget. Data errors are logged on "Anchor point view". GUI thread only.
class AnchorView : public AbstractDataView
{
    Q_OBJECT

public:
    explicit AnchorView(QWidget* parent = nullptr);
    ~AnchorView() override;

    class Impl_;

protected:
    void updateFromData(const Object& object) override;
    void clearData() override { }
    int watchMode() const override { return 0; }

private:
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
