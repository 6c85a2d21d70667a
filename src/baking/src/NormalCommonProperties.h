#pragma once

namespace Qvx::Baking {

// The group of parameters of the bakers that write normals (normal, bent normals, texture).
// A stateless mixin of the parameter classes: it brings no data and no virtual function, so a parameter object
// of a class that has the group answers a cast to it.
class NormalCommonProperties
{
};

} // namespace Qvx::Baking
