#pragma once

// The parameters of every detail (high-to-low) baker: the high-poly meshes, the cage, the ray distances, the
// matching and antialiasing, and the skew correction. Every detail parameter class derives from it. Same
// threading as the bag.

#include "baking/src/BakerProperties.h"

namespace Qvx::Baking {

class DetailProperties : public BakerProperties
{
    Q_OBJECT

public:
    DetailProperties();

protected:
    void defineProperties() override;
    void handleValueChanged(const PropertyID& id, const QVariant& value) override;
    // The skew map and its inversion are enabled only while the skew correction is enabled and on.
    virtual void refreshSkewCorrection();
};

} // namespace Qvx::Baking
