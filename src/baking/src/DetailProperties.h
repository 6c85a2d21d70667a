#pragma once

// The parameters of every detail (high-to-low) baker. Every detail parameter class derives from it. Same threading as
// the bag.

#include "baking/src/BakerProperties.h"

namespace Qvx::Baking {

class DetailProperties : public BakerProperties
{
    Q_OBJECT

public:
    DetailProperties();

protected:
    // Runs when the skew correction or the cage switch changes: the skew map and its inversion are enabled only
    // while the skew correction is enabled and on.
    virtual void updateSkewCorrection();
};

} // namespace Qvx::Baking
