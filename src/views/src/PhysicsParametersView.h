#pragma once

#include "dataviews/src/AbstractDataView.h"

#include <memory>

namespace Qvx {

class AbstractResource;

// The "Physics" page of the tool panel, on a tool's physics emitter: the simulation time step, the emitter and
// receiver particle scripts in their zones, and each script's attribute values in a tweaks panel. Choosing
// another script is one "Emitter changed" or "Receiver changed" step: the URL, the tweaks of attributes both
// scripts have kept with their values, the new ones at their defaults, all sorted by identifier. The particle
// kind is reached through the resource replacement hooks. Errors are logged on "Particle Parameters View".
// GUI thread only.
class PhysicsParametersView : public AbstractDataView
{
    Q_OBJECT

public:
    explicit PhysicsParametersView(QWidget* parent = nullptr);
    ~PhysicsParametersView() override;

    struct Impl_;

public slots:
    void on_dt_slider_valueChanged(double value);

protected:
    void updateFromData(const Object& object) override;
    void clearData() override;
    int watchMode() const override { return 1; }

private:
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
