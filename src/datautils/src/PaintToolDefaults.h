#pragma once

// The starting values of a new brush action (paint, projection, eraser, smudge, clone), and the inversion of a
// layer's mask by a levels effect on top of the mask stack. GUI thread only.

#include "data/src/Object.h"

namespace Qvx {

class DataModifier;

// Enabled, opacity 1, every channel, a brush with its stroke emitter, one black every-channel transparent
// source, and the projection matrix mapping -1..1 onto 0..1; written straight into the action. Logs failures
// on "Data helpers" and stops.
void initializePaintAction(const Object& action);
// On a mask stack: toggles the levels effect on top, or appends an inverting one, through `modifier`. Does
// nothing on other stacks. Lets failures through.
void invertMask(const Object& stack, DataModifier& modifier);

} // namespace Qvx
