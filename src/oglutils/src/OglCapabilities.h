#pragma once

#include <cstdint>

namespace Qvx {
class Logger;
}

namespace Qvx::OglUtils {

// Starts GLEW once for the process and reads the version numbers, the limits and the capability switches
// from the current context. Needs a current context; returns true at once when already started. Only a
// failed glewInit returns false (a later call then tries again).
bool initializeGl();

// 100 x major + 10 x minor of the context's version (110 before start-up), and the matching GLSL version (0).
int glVersion();
int glslVersion();
int maxTextureImageUnits();
int64_t packAlignment();
int64_t unpackAlignment();

bool hasBindlessTextures();
bool hasComputeShaders();

// The switches by which the layer and its users choose code paths. They come from the extension list the
// context really reports and from its version, never from GLEW's flags alone: on Mesa every entry point
// resolves, so GLEW may claim extensions (bindless, sparse, AMD debug output) the driver does not have.
struct GlCapabilities
{
    bool directStateAccess = false; // GL_ARB_direct_state_access
    bool bindlessTexture = false; // GL_ARB_bindless_texture
    bool sparseTexture = false; // GL_ARB_sparse_texture
    bool computeShader = false; // GL_ARB_compute_shader
    bool clearTexture = false; // GL_ARB_clear_texture
    bool shaderImageLoadStore = false; // GL_ARB_shader_image_load_store
    bool textureFilterAnisotropic = false; // GL_EXT_texture_filter_anisotropic
    bool khrDebug = false; // GL_KHR_debug
    bool amdDebugOutput = false; // GL_AMD_debug_output
    bool bufferStorage = false; // glBufferStorage usable
    bool invalidateTexImage = false; // glInvalidateTexImage usable
};

// All false before start-up.
const GlCapabilities& glCapabilities();

// Whether the context seen at start-up listed the extension (exact name, e.g. "GL_KHR_debug").
bool hasGlExtension(const char* name);

// Whether the calling thread has a current GL context (GLX on our platform).
bool hasCurrentContext();
// The calling thread's current GL context as a key (never dereferenced); null without one.
const void* currentContextKey();
inline bool hasCurrentGlContext()
{
    return hasCurrentContext();
}

// The GL library's own logger. Nothing is installed on it by default, so its lines are dropped unless a
// callback is set (tests set one to see them).
Qvx::Logger& glLogger();

} // namespace Qvx::OglUtils
