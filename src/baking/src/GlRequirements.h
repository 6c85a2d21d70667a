#pragma once

// The OpenGL check the GPU bakers answer with. Needs the bake's GL context current.

#include <QString>

namespace Qvx::Baking {

// Whether the context current on this thread has at least that version; false without a context.
bool currentContextHasVersion(int wantedMajor, int wantedMinor);
// OpenGL 3.3; otherwise, when `reason` is given, the translation (in `translationContext`) of the message
// naming the missing version.
bool checkGl33(QString* reason, const char* translationContext);

} // namespace Qvx::Baking
