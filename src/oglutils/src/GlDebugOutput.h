#pragma once

// Debugging aids on the current context: the driver's debug output turned into lines on the GL library's
// logger, and dumps of the GL state and of one texture level. None of them runs in normal operation.
#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglInclude.h"

namespace Qvx::OglUtils {

// Installs a debug callback on the current context at verbosity 0 (most messages) to 2 (fewest). The AMD
// extension wins over GL_KHR_debug; with neither, one warning line and nothing installed. The second form
// takes the switches to choose by.
void enableDebugOutput(int level);
void enableDebugOutput(int level, const GlCapabilities& capabilities);

// "type|source|severity :: message", a warning on the GL library's logger.
void GLAPIENTRY debugMessageCallback(GLenum source, GLenum type, GLuint id, GLenum severity, GLsizei length,
    const GLchar* message, const void* userParam);
// "category|severity :: message".
void GLAPIENTRY debugMessageCallbackAmd(
    GLuint id, GLenum category, GLenum severity, GLsizei length, const GLchar* message, void* userParam);

// Writes the header, the texture list and the context list as text lines; an unopenable path writes nothing.
void dumpGlStates(const char* path);
// Writes one mip level of a 2D texture as a DDS file (a 128-byte header, then the rows in GL order). The
// texture and pixel-pack bindings in force are left as they were. A format outside the layer's table gets
// the header alone and a warning line.
void dumpTextureDds(GLuint texture, const char* path, int level);

} // namespace Qvx::OglUtils
