#pragma once

// The gizmo bundle: meshes under "qt:///gizmo/", the programs "qt:///gizmo/meshfill", "qt:///gizmo/meshcontour",
// "qt:///gizmo/meshwhite" and "qt:///gizmo/rectangle", and the cursors (":/gizmo/cursors/"). The tree is
// registered when the program is loaded and again by start-up; registering it twice has no further effect.
// Any thread (Qt's resource list is locked).

#include "oglutils/src/ShaderProgram.h"

namespace Qvx {

namespace OglUtils {
class OglContextData;
}

// Registers the tree (and the shader library the programs import); 1.
int registerGizmoResources();
// Unregisters the tree; 1.
int unregisterGizmoResources();

// The linked program "qt:///gizmo/<name>" of the stages, through the context's program cache; null while it
// does not build. GL thread.
const OglUtils::OglProgram* loadGizmoProgram(
    const char* name, const OGLHelpers::ShaderStageMask& stages, OglUtils::OglContextData& context);

} // namespace Qvx
