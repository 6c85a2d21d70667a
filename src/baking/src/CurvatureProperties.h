#pragma once

// The parameters of the curvature baker: the common rows, the algorithm (per pixel or per vertex), an optional
// normal map with its space and green convention for the per-pixel algorithm, the detail multiplier and the
// crease seams with their intensity. Same threading as the bag.

#include "baking/src/BakerProperties.h"

namespace Qvx::Baking {

class CurvatureProperties : public BakerProperties
{
    Q_OBJECT

public:
    CurvatureProperties();

protected:
    void defineProperties() override;
    void handleValueChanged(const PropertyID& id, const QVariant& value) override;

private:
    void updateNormalMapRows();
};

} // namespace Qvx::Baking
