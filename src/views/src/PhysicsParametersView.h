#pragma once

#include "datautils/src/ITweaksDelegate.h"
#include "datautils/src/ResourceReplacementHooks.h"
#include "dataviews/src/AbstractDataView.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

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

// The descriptions of a particle script's attributes for a tweaks panel, read once under the script's read lock:
// the name as label, a slider only for an attribute with both a minimum and a maximum, and the default, minimum
// and maximum as values of the attribute's type. Without a script there are none. GUI thread only.
class PhysicsTweaksDelegate : public ITweaksDelegate
{
    Q_OBJECT

public:
    explicit PhysicsTweaksDelegate(AbstractResource* script);
    ~PhysicsTweaksDelegate() override;

    TweakDescPtr findTweakValue(const Object& tweak) const override;

private:
    std::vector<ParticleAttribute> attributes_;
    std::map<std::string, TweakDescPtr> descriptions_;
};

} // namespace Qvx
