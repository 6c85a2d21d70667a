#pragma once

// The viewport editors' bundle: the programs "qt:///viewporteditors/plane", "axis" and "duplicationPreview".
// Registered when the program is loaded; registering twice has no further effect. Any thread.

#include "oglutils/src/ShaderProgram.h"

namespace Qvx {

namespace OglUtils {
class OglContextData;
}

int registerViewportEditorResources();
int unregisterViewportEditorResources();

// The linked vertex-and-fragment program "qt:///viewporteditors/<name>" through the context's program cache;
// null while it does not build. GL thread.
const OglUtils::OglProgram* loadViewportEditorProgram(const char* name, OglUtils::OglContextData& context);

} // namespace Qvx
