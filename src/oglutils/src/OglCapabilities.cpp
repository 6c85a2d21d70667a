/*
 * Starts GLEW once and keeps what the context reports in one process-wide record that the getters
 * read. Start-up rounds the real version down to a known one, reads the extension list, then
 * derives the switches from both, so these steps must keep their order. Until start-up succeeds
 * the getters return the record's defaults. Afterwards replaceGlCapabilities can swap the
 * switches, but the version, limits and extension list stay as read.
 */
#include "oglutils/src/OglCapabilities.h"

#include "log/src/Logger.h"
#include "oglutils/src/OglCapabilitiesOverride.h"
#include "oglutils/src/OglInclude.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_set>

namespace Qvx::OglUtils {

namespace {

// Written only by initializeGl, on the thread that starts the GL layer before any other thread uses GL;
// read without a lock afterwards.
struct GlStartState
{
    bool started = false;
    int glVersion = 110;
    int glslVersion = 0;
    // 4 is GL's own initial value for both alignments.
    int unpackAlignment = 4;
    int packAlignment = 4;
    int maxTextureImageUnits = 16;
    GlCapabilities capabilities;
    std::unordered_set<std::string> extensions;
};

// The record is built on first use, so a getter called during static initialization still finds
// its defaults.
GlStartState& state()
{
    static GlStartState s;
    return s;
}

struct VersionRung
{
    int major, minor, gl, glsl;
};

constexpr VersionRung kLadder[] = {
    { 4, 5, 450, 450 },
    { 4, 4, 440, 440 },
    { 4, 3, 430, 430 },
    { 4, 2, 420, 420 },
    { 4, 1, 410, 410 },
    { 4, 0, 400, 400 },
    { 3, 3, 330, 330 },
    { 3, 2, 320, 150 },
    { 3, 1, 310, 140 },
    { 3, 0, 300, 130 },
    { 2, 1, 210, 120 },
};

// The version the context really has. GL_MAJOR_VERSION exists from 3.0 on; older contexts only have the
// string, which starts with "major.minor".
void contextVersion(int* major, int* minor)
{
    *major = 0;
    *minor = 0;
    // A string starting with "4.6.0" yields 4 and 6. A null string leaves both at 0, which matches
    // no rung.
    const char* text = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (text)
        std::sscanf(text, "%d.%d", major, minor);
    if (*major >= 3) {
        GLint value = 0;
        glGetIntegerv(GL_MAJOR_VERSION, &value);
        *major = value;
        glGetIntegerv(GL_MINOR_VERSION, &value);
        *minor = value;
    }
}

void readExtensions(int major, std::unordered_set<std::string>* out)
{
    out->clear();
    // Core profiles reject the single extension string, so names are fetched one by one.
    if (major >= 3) {
        GLint count = 0;
        glGetIntegerv(GL_NUM_EXTENSIONS, &count);
        for (GLint i = 0; i < count; ++i) {
            const char* name = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, GLuint(i)));
            if (name)
                out->insert(name);
        }
        return;
    }
    // Before 3.0 the list is one space-separated string.
    const char* text = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    std::string all = text ? text : "";
    // Cuts at each space; two spaces in a row give an empty piece with end equal to start, which
    // is not inserted.
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find(' ', start);
        if (end == std::string::npos)
            end = all.size();
        if (end > start)
            out->insert(all.substr(start, end - start));
        start = end + 1;
    }
}

// A feature counts as present when its extension is listed or the version has it in core: 430
// alone turns on computeShader but not clearTexture, which needs 440. Bindless and sparse textures
// are not part of core GL, so only their extensions count.
GlCapabilities deriveCapabilities(const std::unordered_set<std::string>& ext, int version)
{
    auto has = [&](const char* name) { return ext.count(name) != 0; };
    GlCapabilities c;
    c.directStateAccess = has("GL_ARB_direct_state_access") || version >= 450;
    c.bindlessTexture = has("GL_ARB_bindless_texture");
    c.sparseTexture = has("GL_ARB_sparse_texture");
    c.computeShader = has("GL_ARB_compute_shader") || version >= 430;
    c.clearTexture = has("GL_ARB_clear_texture") || version >= 440;
    c.shaderImageLoadStore = has("GL_ARB_shader_image_load_store") || version >= 420;
    c.textureFilterAnisotropic = has("GL_EXT_texture_filter_anisotropic") || has("GL_ARB_texture_filter_anisotropic");
    c.khrDebug = has("GL_KHR_debug") || version >= 430;
    c.amdDebugOutput = has("GL_AMD_debug_output");
    // An entry point alone proves nothing on Mesa: it also needs the version or the extension behind it.
    c.bufferStorage = glBufferStorage != nullptr && (has("GL_ARB_buffer_storage") || version >= 440);
    c.invalidateTexImage = glInvalidateTexImage != nullptr && (has("GL_ARB_invalidate_subdata") || version >= 430);
    return c;
}

} // namespace

bool initializeGl()
{
    GlStartState& s = state();
    if (s.started)
        return true;

    // Experimental mode stays off: GLEW resolves core-profile entry points without it, and with it reports
    // extensions the driver lacks.
    glewExperimental = GL_FALSE;
    const GLenum code = glewInit();
    if (code != GLEW_OK) {
        glLogger().error("") << "GLEW initialization failed: '"
                             << reinterpret_cast<const char*>(glewGetErrorString(code)) << "'";
        return false;
    }
    // Reading the error also clears it, so that a later check does not blame another call. It is
    // logged but does not stop start-up.
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR)
        glLogger().warning("") << "GLEW init generate an OpenGL error(" << error << ")";

    int major = 0, minor = 0;
    contextVersion(&major, &minor);
    // 4.6 becomes 460 and lands on the 450 rung, the highest one. 2.0 becomes 200, finds no rung
    // and keeps the default 110, which leads to the early return below.
    const int real = major * 100 + minor * 10;
    const auto rung
        = std::find_if(std::begin(kLadder), std::end(kLadder), [&](const VersionRung& r) { return r.gl <= real; });
    if (rung != std::end(kLadder)) {
        s.glVersion = rung->gl;
        s.glslVersion = rung->glsl;
    }
    readExtensions(major, &s.extensions);
    s.capabilities = deriveCapabilities(s.extensions, s.glVersion);
    if (s.glVersion < 210) {
        // Too old to say anything more; the OpenGL manager's version check refuses it.
        s.started = true;
        return true;
    }

    // These are the values at start-up; later glPixelStorei calls do not update them.
    GLint value = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &value);
    s.unpackAlignment = value;
    glGetIntegerv(GL_PACK_ALIGNMENT, &value);
    s.packAlignment = value;
    glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &value);
    s.maxTextureImageUnits = value;
    s.started = true;
    return true;
}

int glVersion()
{
    return state().glVersion;
}

int glslVersion()
{
    return state().glslVersion;
}

int maxTextureImageUnits()
{
    return state().maxTextureImageUnits;
}

int64_t packAlignment()
{
    return state().packAlignment;
}

int64_t unpackAlignment()
{
    return state().unpackAlignment;
}

bool hasBindlessTextures()
{
    return state().capabilities.bindlessTexture;
}

// Decided by version alone, so neither the extension nor replaceGlCapabilities affects it, unlike
// the computeShader switch.
bool hasComputeShaders()
{
    return state().glVersion >= 430;
}

// Refers to the live record, so a later replacement shows through a kept reference.
const GlCapabilities& glCapabilities()
{
    return state().capabilities;
}

// All switches are replaced at once: to change one, start from a copy of glCapabilities(). Passing
// the returned value back restores the former state.
GlCapabilities replaceGlCapabilities(const GlCapabilities& capabilities)
{
    const GlCapabilities before = state().capabilities;
    state().capabilities = capabilities;
    return before;
}

// Looks in the list read at start-up, which replaced switches do not alter; a null name gives
// false.
bool hasGlExtension(const char* name)
{
    return name && state().extensions.count(name) != 0;
}

Qvx::Logger& glLogger()
{
    static Qvx::Logger logger;
    return logger;
}

} // namespace Qvx::OglUtils
