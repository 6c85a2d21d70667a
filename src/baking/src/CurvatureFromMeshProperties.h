#pragma once

// The parameters of the curvature baker that reads the high-poly mesh. Same threading as the bag.

#include "baking/src/DetailProperties.h"

namespace Qvx::Baking {

class CurvatureFromMeshProperties : public DetailProperties
{
    Q_OBJECT

public:
    CurvatureFromMeshProperties() = default;

protected:
    void defineProperties() override;
    void handleValueChanged(const PropertyID& id, const QVariant& value) override;
};

} // namespace Qvx::Baking
