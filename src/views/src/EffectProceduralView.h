#pragma once

#include "dataviews/src/AbstractDataView.h"

#include <memory>

namespace Qvx {

class ResourceTavrel;

// The panel of a procedural effect (DataActionFilterProcedural): the filter resource in a drop zone, the channels
// the effect applies to (hidden in masks) and the procedural's parameters. A chosen filter is matched against the
// edited stack first: one that cannot be used as an effect, or a material effect in a mask, is logged and clears
// the effect; otherwise set_effect_requested asks the effect's controller to instantiate it ("Set effect").
// Clearing removes the input bindings and the procedural in one step "Clear effect". Data errors are logged on
// "Effect Procedural View". GUI thread only.
class EffectProceduralView : public AbstractDataView
{
    Q_OBJECT

public:
    explicit EffectProceduralView(QWidget* parent = nullptr);
    ~EffectProceduralView() override;

    class Impl_;

signals:
    void set_effect_requested(Object effect, const ResourceTavrel* tavrel, Object stack);

protected:
    void updateFromData(const Object& object) override;
    void clearData() override { }
    int watchMode() const override { return 0; }

private:
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
