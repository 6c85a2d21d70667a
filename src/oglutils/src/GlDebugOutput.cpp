/*
 * Sends the driver's debug messages to the GL logger and writes two kinds of diagnostic dump, the
 * GL state as text and a texture level as a DDS file. Enabling the output registers one of two
 * callbacks, which turn the numeric codes into words and log a single line per message. The dumps
 * read from whatever context is current, so these functions need one on the calling thread. The
 * texture dump puts back the binding it changes.
 */
#include "oglutils/src/GlDebugOutput.h"

#include "log/src/Logger.h"
#include "oglutils/src/GlStateQuery.h"
#include "oglutils/src/OglTexture.h"
#include "oglutils/src/PixelStoreGuard.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <string>
#include <vector>

namespace Qvx::OglUtils {

namespace {

// Returns string literals, so the result needs no freeing and is valid for good. An unlisted code
// gives "Unknown", never null, which keeps the callbacks free of checks.
const char* sourceText(GLenum source)
{
    switch (source) {
    case GL_DEBUG_SOURCE_API:
        return "API";
    case GL_DEBUG_SOURCE_WINDOW_SYSTEM:
        return "Window system";
    case GL_DEBUG_SOURCE_SHADER_COMPILER:
        return "Shader Compiler";
    case GL_DEBUG_SOURCE_THIRD_PARTY:
        return "Third Party";
    case GL_DEBUG_SOURCE_APPLICATION:
        return "Application";
    case GL_DEBUG_SOURCE_OTHER:
        return "Other";
    default:
        return "Unknown";
    }
}

const char* typeText(GLenum type)
{
    switch (type) {
    case GL_DEBUG_TYPE_ERROR:
        return "Error";
    case GL_DEBUG_TYPE_DEPRECATED_BEHAVIOR:
        return "Deprecated";
    case GL_DEBUG_TYPE_UNDEFINED_BEHAVIOR:
        return "Undefined";
    case GL_DEBUG_TYPE_PORTABILITY:
        return "Portability";
    case GL_DEBUG_TYPE_PERFORMANCE:
        return "Performance";
    case GL_DEBUG_TYPE_OTHER:
        return "Other";
    case GL_DEBUG_TYPE_MARKER:
        return "Marker";
    case GL_DEBUG_TYPE_PUSH_GROUP:
        return "Push";
    case GL_DEBUG_TYPE_POP_GROUP:
        return "Pop";
    default:
        return "Unknown";
    }
}

const char* severityText(GLenum severity)
{
    switch (severity) {
    case GL_DEBUG_SEVERITY_NOTIFICATION:
        return "Notification";
    case GL_DEBUG_SEVERITY_HIGH:
        return "High";
    case GL_DEBUG_SEVERITY_MEDIUM:
        return "Medium";
    case GL_DEBUG_SEVERITY_LOW:
        return "Low";
    default:
        return "Unknown";
    }
}

// The AMD extension has one category where the other interface has a source and a type, hence a
// table of its own.
const char* categoryTextAmd(GLenum category)
{
    switch (category) {
    case GL_DEBUG_CATEGORY_API_ERROR_AMD:
        return "API Error";
    case GL_DEBUG_CATEGORY_WINDOW_SYSTEM_AMD:
        return "Window System";
    case GL_DEBUG_CATEGORY_DEPRECATION_AMD:
        return "Deprecated";
    case GL_DEBUG_CATEGORY_UNDEFINED_BEHAVIOR_AMD:
        return "Undefined Behavior";
    case GL_DEBUG_CATEGORY_PERFORMANCE_AMD:
        return "Performance";
    case GL_DEBUG_CATEGORY_SHADER_COMPILER_AMD:
        return "Shader Complier";
    case GL_DEBUG_CATEGORY_APPLICATION_AMD:
        return "Application";
    case GL_DEBUG_CATEGORY_OTHER_AMD:
        return "Other";
    default:
        return "Unknown";
    }
}

const char* severityTextAmd(GLenum severity)
{
    switch (severity) {
    case GL_DEBUG_SEVERITY_HIGH_AMD:
        return "High";
    case GL_DEBUG_SEVERITY_MEDIUM_AMD:
        return "Medium";
    case GL_DEBUG_SEVERITY_LOW_AMD:
        return "Low";
    default:
        return "Unknown";
    }
}

std::string messageText(GLsizei length, const GLchar* message)
{
    if (!message)
        return std::string();
    // A negative length means the text ends at its null character. Otherwise exactly that many
    // characters are taken, and no terminator is needed.
    return length >= 0 ? std::string(message, size_t(length)) : std::string(message);
}

// Restores the texture bound to GL_TEXTURE_2D on every exit.
class Texture2DRestore
{
public:
    // Must be constructed before the new texture is bound, or it would remember the wrong one.
    // Both calls act on the active texture unit, so that unit must not change in between.
    Texture2DRestore() { glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture_); }
    ~Texture2DRestore() { glBindTexture(GL_TEXTURE_2D, GLuint(texture_)); }
    Texture2DRestore(const Texture2DRestore&) = delete;
    Texture2DRestore& operator=(const Texture2DRestore&) = delete;

private:
    GLint texture_ = 0;
};

// Rounds down: 1 gives 0, 2 and 3 give 1, 4 gives 2. An input of 0 also gives 0, as the loop is
// not entered.
uint32_t log2Floor(uint32_t v)
{
    uint32_t r = 0;
    while (v > 1) {
        v >>= 1;
        ++r;
    }
    return r;
}

// The DDS header words after the magic: 31 words of 4 bytes.
std::array<uint32_t, 32> ddsHeader(uint32_t width, uint32_t height, const OglFormatInfo& info)
{
    // Starts at zero, so the words not set below are written as 0. With the magic in front the
    // array makes 128 bytes.
    std::array<uint32_t, 32> h {};
    h[0] = 0x20534444; // "DDS "
    // The header's size without the magic: 31 words of 4 bytes.
    h[1] = 124;
    h[2] = 0x1007;
    h[3] = height;
    h[4] = width;
    h[19] = 32; // pixel-format size
    // References into the array, so the assignments below fill the header directly.
    uint32_t& flags = h[20];
    uint32_t& fourCC = h[21];
    uint32_t& bits = h[22];
    uint32_t& red = h[23];
    uint32_t& green = h[24];
    uint32_t& blue = h[25];
    uint32_t& alpha = h[26];
    uint32_t& caps = h[27];
    caps = 0x1000;
    // A first choice by component count alone; the last branch further down replaces it when the
    // format is given by a code.
    switch (info.count) {
    case 1:
        flags = 0x20000;
        break;
    case 2:
        flags = 0x20001;
        break;
    case 4:
        flags = 0x41;
        break;
    default:
        flags = 0;
        break;
    }
    const uint32_t count = info.count;
    if (info.type == GL_UNSIGNED_BYTE && count != 0) {
        bits = 8 * count;
        red = 0xFF;
        if (count >= 2)
            green = 0xFF00;
        if (count >= 3) {
            blue = 0xFF0000;
            alpha = 0xFF000000;
            caps = 0x1002;
        }
    } else if (info.type == GL_UNSIGNED_SHORT && count < 4 && count != 0) {
        bits = 16 * count;
        red = count == 1 ? 0xFFFF : 0xFFFF0000;
        if (count >= 2)
            green = 0xFFFF;
    } else if (count != 0) {
        // 34 for 16-bit, 111 for half, 114 for float (and other types) plus log2 of the count: three
        // components take the two-component code.
        const uint32_t base = info.type == GL_UNSIGNED_SHORT ? 34 : info.type == GL_HALF_FLOAT ? 111 : 114;
        // Overwrites the flags chosen above. With four components, 16-bit gives 34 + 2 = 36, half
        // float 111 + 2 = 113 and float 114 + 2 = 116.
        flags = 4;
        fourCC = base + log2Floor(count);
    }
    return h;
}

} // namespace

// Called by the driver, so signature and calling convention must match what GL expects. Severity
// appears only in the text: every message is logged as a warning.
void GLAPIENTRY debugMessageCallback(
    GLenum source, GLenum type, GLuint, GLenum severity, GLsizei length, const GLchar* message, const void*)
{
    glLogger().warning() << typeText(type) << "|" << sourceText(source) << "|" << severityText(severity)
                         << " :: " << messageText(length, message);
}

void GLAPIENTRY debugMessageCallbackAmd(
    GLuint, GLenum category, GLenum severity, GLsizei length, const GLchar* message, void*)
{
    glLogger().warning() << categoryTextAmd(category) << "|" << severityTextAmd(severity)
                         << " :: " << messageText(length, message);
}

void enableDebugOutput(int level)
{
    enableDebugOutput(level, glCapabilities());
}

// Tries the AMD extension first and the KHR one second, and registers at most one callback. Level
// 0 lets everything through and level 2 is the strictest; any other value lies between them.
void enableDebugOutput(int level, const GlCapabilities& capabilities)
{
    // The entry point is tested along with the capability, because calling a null function pointer
    // would crash. If either is missing, the next extension gets its turn.
    if (capabilities.amdDebugOutput && glDebugMessageCallbackAMD) {
        glDebugMessageCallbackAMD(&debugMessageCallbackAmd, nullptr);
        // High severity is enabled at every level. Medium is added unless the level is 2, and low
        // only at level 0.
        glDebugMessageEnableAMD(GL_DONT_CARE, GL_DEBUG_SEVERITY_HIGH_AMD, 0, nullptr, GL_TRUE);
        if (level != 2)
            glDebugMessageEnableAMD(GL_DONT_CARE, GL_DEBUG_SEVERITY_MEDIUM_AMD, 0, nullptr, GL_TRUE);
        if (level == 0)
            glDebugMessageEnableAMD(GL_DONT_CARE, GL_DEBUG_SEVERITY_LOW_AMD, 0, nullptr, GL_TRUE);
        return;
    }
    if (capabilities.khrDebug && glDebugMessageCallback) {
        glDebugMessageCallback(&debugMessageCallback, nullptr);
        // Enables everything first, so the outcome does not depend on earlier settings; the calls
        // below then take severities away.
        glDebugMessageControl(GL_DONT_CARE, GL_DONT_CARE, GL_DONT_CARE, 0, nullptr, GL_TRUE);
        if (level == 2) {
            // Leaves high and medium.
            glDebugMessageControl(GL_DONT_CARE, GL_DONT_CARE, GL_DEBUG_SEVERITY_LOW, 0, nullptr, GL_FALSE);
            glDebugMessageControl(GL_DONT_CARE, GL_DONT_CARE, GL_DEBUG_SEVERITY_NOTIFICATION, 0, nullptr, GL_FALSE);
        } else if (level != 0) {
            // Reached for every level except 0 and 2, negative ones included; low severity stays
            // on.
            glDebugMessageControl(GL_DONT_CARE, GL_DONT_CARE, GL_DEBUG_SEVERITY_NOTIFICATION, 0, nullptr, GL_FALSE);
        }
        glEnable(GL_DEBUG_OUTPUT);
        // Makes the driver call back on the thread of the GL call and before that call returns, so
        // a breakpoint in the callback shows the culprit on the stack.
        glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
        return;
    }
    glLogger().warning() << "OpenGL debug outputs not available";
}

void dumpGlStates(const char* path)
{
    // Replaces an existing file. If it cannot be opened, nothing is queried or logged.
    std::ofstream out(path, std::ios::out | std::ios::trunc);
    if (!out)
        return;
    out << "==========OpenGL States==========\n\n"
        << "CURRENT TEXTURE\n";
    for (const GlStateQuery& query : textureStateList())
        printGlState(out, query);
    out << "CURRENT STATES\n";
    for (const GlStateQuery& query : contextStateList())
        printGlState(out, query);
}

void dumpTextureDds(GLuint texture, const char* path, int level)
{
    // Tight rows of any size, into client memory even when a pack buffer is bound.
    const PixelStoreGuard pack(PixelStoreGuard::Pack, 1, 0);
    // Declared before the bind so that it records the caller's texture, and it restores that on
    // the early return too.
    const Texture2DRestore restore;
    glBindTexture(GL_TEXTURE_2D, texture);
    GLint w = 0, h = 0, internalFormat = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internalFormat);
    // Shifting a 32-bit value by 32 or more is undefined, hence the upper bound of 31.
    const uint32_t shift = uint32_t(std::clamp(level, 0, 31));
    // Derives the level's size from level 0 by halving, never below 1: a 256 x 4 texture at level
    // 3 gives 32 x 1, since 4 >> 3 is 0. Negative sizes become 0 before the conversion to
    // unsigned, which would otherwise make them huge.
    const uint32_t width = std::max(uint32_t(std::max(w, 0)) >> shift, 1u);
    const uint32_t height = std::max(uint32_t(std::max(h, 0)) >> shift, 1u);
    const OglFormatInfo info = internalFormatInfo(GLenum(internalFormat));

    std::ofstream out(path, std::ios::out | std::ios::binary | std::ios::trunc);
    const std::array<uint32_t, 32> header = ddsHeader(width, height, info);
    // Little-endian words, as on every machine we build for.
    out.write(reinterpret_cast<const char*>(header.data()), sizeof header);
    // A count of 0 marks a format the table does not know. The header is already written by now,
    // so the file remains with its 128 bytes and no pixels.
    if (info.count == 0) {
        glLogger().warning() << "Texture dump: internal format " << internalFormat << " is not supported";
        return;
    }
    // The product starts as size_t, so large textures do not overflow 32 bits on a 64-bit build.
    // It allows no row padding, which is why the pack alignment above has to be 1.
    std::vector<uint8_t> pixels(size_t(width) * height * pixelSize(info));
    glGetTexImage(GL_TEXTURE_2D, level, pixelFormat(info), info.type, pixels.data());
    out.write(reinterpret_cast<const char*>(pixels.data()), std::streamsize(pixels.size()));
}

} // namespace Qvx::OglUtils
