#pragma once

namespace Qvx::Baking {

// The group of parameters of the bakers that cast secondary rays from each hit (ambient occlusion, bent
// normals, thickness).
// A stateless mixin of the parameter classes: it brings no data and no virtual function, so a parameter object
// of a class that has the group answers a cast to it.
class SecondaryRaysCommonProperties
{
};

} // namespace Qvx::Baking
