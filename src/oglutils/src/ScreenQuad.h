#pragma once

namespace Qvx::OglUtils {
class OglMesh;
}

namespace Qvx::OGLHelpers {

// The shared full-screen quad: 4 vertices (position, uv0) and 6 indices, two counter-clockwise triangles
// covering clip space with uv (0, 0) at the bottom left. Made on first use with a context current; released
// when the OpenGL manager ends. The first call must not race with another.
OglUtils::OglMesh* screenQuad();

// For hosts that draw from contexts that share nothing, such as tests: the next call makes the quad anew in
// the context then current. Release deletes its GL objects in the current context (the one that made it);
// forget leaves them to a context that is not current.
void releaseScreenQuad();
void forgetScreenQuad();

} // namespace Qvx::OGLHelpers
