#pragma once

#include "log/src/LogManager.h"

namespace Qvx {

extern const LogChannel kPrimitiveViewLog; // "Primitive View": a member the primitive view could not read or request
extern const LogChannel kPrimitiveEditorsLog; // "Primitive Editors": a value of the wrong kind given to an editor
extern const LogChannel kTriplanarViewLog; // "Triplanar view": a projection view given an object it cannot read
extern const LogChannel kLevelsViewLog; // "Levels View": a levels member the levels view could not read or request
extern const LogChannel kProceduralViewLog; // "Procedural view": a procedural or a preset the view could not load

} // namespace Qvx
