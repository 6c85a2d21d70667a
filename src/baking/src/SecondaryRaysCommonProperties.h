#pragma once

#include "baking/src/Bag.h"

#include <QCoreApplication>

namespace Qvx::Baking {

// The group of parameters of the bakers that cast secondary rays from each hit (ambient occlusion, bent
// normals, thickness): ray count, occluder distances, spread, distribution, back faces and self occlusion.
// A stateless base of the parameter classes: it brings no data and no virtual function, works on the bag that
// includes it, and a parameter object of a class that has the group answers a cast to it (also by name).
class SecondaryRaysCommonProperties
{
    Q_DECLARE_TR_FUNCTIONS(Qvx::Baking::SecondaryRaysCommonProperties)

public:
    // Adds the group's rows under the bag's root.
    void defineGroup(Properties::Bag& bag);
    // The group's reaction to a changed value of the bag.
    void updateGroup(Properties::Bag& bag, const Properties::Bag::PropertyID& id, const QVariant& value);
};

} // namespace Qvx::Baking
