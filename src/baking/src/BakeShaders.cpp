/*
 * Supplies GLSL text for the GPU bakers and turns pairs of sources into linked programs.
 * createProgram asks ProgramBuilder for the cache of the current context, and that cache provides
 * the program for the pair. The prologues and shared vertex sources are built on first use and
 * kept for the process. meshVertexInputs relies on the macros of the vertex prologue, so it has to
 * follow it in a full source. Its fixed locations match what attributeLocation gives for the same
 * slots.
 */
#include "baking/src/BakeShaders.h"

#include "baking/src/BakingLogger.h"
#include "baking/src/BakingParameterIds.h"
#include "baking/src/CurrentGlContext.h"
#include "oglutils/src/OglInclude.h"
#include "oglutils/src/OglProgramCache.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <array>
#include <memory>

namespace Qvx::Baking {

namespace {

// One cache per context: program names mean nothing in another context, and a cache must be destroyed while
// its own context is current, which Qt guarantees during aboutToBeDestroyed.
class ProgramBuilder
{
public:
    static ProgramBuilder& instance()
    {
        static ProgramBuilder builder;
        return builder;
    }

    OglUtils::OglProgramCache* cacheOfCurrentContext()
    {
        const void* context = currentGlContext();
        if (!context)
            return nullptr;
        // Guards the table only; the cache itself is used after the lock is gone, by the thread on
        // which its context is current.
        QMutexLocker lock(&mutex_);
        auto it = caches_.find(context);
        if (it != caches_.end())
            return it->get();
        auto* cache = new OglUtils::OglProgramCache;
        caches_.insert(context, std::shared_ptr<OglUtils::OglProgramCache>(cache));
        // Contexts are known by address, which a later context may get again, so the entry must go
        // with its context. The callback takes the same mutex, so it has to run after this
        // function has released it.
        whenGlContextEnds(context, [this, context] {
            QMutexLocker dropLock(&mutex_);
            caches_.remove(context);
        });
        return cache;
    }

private:
    QMutex mutex_;
    // Shared pointers because QHash may copy its values, which a unique pointer forbids.
    QHash<const void*, std::shared_ptr<OglUtils::OglProgramCache>> caches_;
};

QByteArray makePrologue(bool fragment)
{
    // GLSL wants #version ahead of all other code. QVX_SL_330 is defined right after it, so the
    // #else branches below are skipped. The input and output macros carry their own semicolon:
    // QVX_IN(vec3, in_normal) becomes "in vec3 in_normal;" and is written without one.
    QByteArray text = "#version 330\n#define QVX_SL_330 1 \n#ifdef QVX_SL_330\n";
    if (!fragment) {
        text += "#define QVX_IN(type,name) in type name;\n"
                "#define QVX_OUT(type,name) out type name;\n"
                "#define QVX_SAMPLELOD(smp, uv, l) textureLod(smp, uv, l)\n"
                "#else\n"
                "#define QVX_IN(type,name) attribute type name;\n"
                "#define QVX_OUT(type,name) varying type name;\n"
                "#define QVX_SAMPLELOD(smp, uv, l) texture2DLod(smp, uv, l)\n"
                "#endif\n";
    } else {
        text += "#define QVX_IN(type,name) in type name;\n"
                "#define QVX_OUT(type,name) out type name;\n"
                "#define QVX_SAMPLE(smp,uv) texture(smp,uv)\n"
                "#define QVX_SAMPLELOD(smp, uv, l) textureLod(smp, uv, l)\n"
                "#define QVX_SAMPLEGRAD(smp, uv0, uv1, uv2) textureGrad(smp, uv0, uv1, uv2)\n"
                "QVX_OUT(vec4,ocolor0)\n"
                "#define QVX_FRAGCOLOR ocolor0\n"
                "#else\n"
                "#define QVX_IN(type,name) varying type name;\n"
                "#define QVX_SAMPLE(smp,uv) texture2D(smp,uv)\n"
                "#define QVX_SAMPLELOD(smp, uv, l) texture2DLod(smp, uv, l)\n"
                "#define QVX_SAMPLEGRAD(smp, uv0, uv1, uv2) texture2DGrad(smp, uv0, uv1, uv2)\n"
                "#define QVX_FRAGCOLOR gl_FragColor\n"
                "#endif\n";
    }
    return text;
}

} // namespace

const QByteArray& vertexPrologue()
{
    static const QByteArray text = makePrologue(false);
    return text;
}

const QByteArray& fragmentPrologue()
{
    static const QByteArray text = makePrologue(true);
    return text;
}

unsigned int createProgram(const QByteArray& vertexSource, const QByteArray& fragmentSource)
{
    OglUtils::OglProgramCache* cache = ProgramBuilder::instance().cacheOfCurrentContext();
    if (!cache)
        return 0;
    // Only the vertex stage (0) and the fragment stage (4) get a source; the three between stay as
    // constructed.
    std::array<OglUtils::OglShaderSource, 5> stages;
    stages[0] = OglUtils::OglShaderSource(vertexSource.constData());
    stages[4] = OglUtils::OglShaderSource(fragmentSource.constData());
    OglUtils::OglProgram* program = cache->program(stages);
    return program && program->isLinked() ? program->id() : 0;
}

void releaseProgram(unsigned int) { }

unsigned int attributeLocation(unsigned int, AttributeSlot slot)
{
    // UV0 to UV7 are 5 to 12 and share location 5, so UV3 (8) gives 5 while Color (4) stays 4.
    return slot >= UV0 && slot <= UV7 ? 5u : unsigned(slot);
}

bool checkProgramLinked(unsigned int program)
{
    GLint status = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (status != GL_TRUE) {
        // Zero-filled and one byte longer than GL is told, so the text ends in a null even if the
        // call writes nothing; a longer log is cut.
        std::array<char, 1024> text {};
        glGetProgramInfoLog(program, GLsizei(text.size() - 1), nullptr, text.data());
        logger().warning(kBakingGlLogCategory) << text.data();
    }
    return status == GL_TRUE;
}

bool checkShaderCompiled(unsigned int shader)
{
    GLint status = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    std::array<char, 1024> text {};
    glGetShaderInfoLog(shader, GLsizei(text.size() - 1), nullptr, text.data());
    if (text[0] != 0)
        logger().warning(kBakingGlLogCategory) << text.data();
    return status == GL_TRUE;
}

void drawFullScreenTriangle(unsigned int)
{
    // The full-viewport vertex stage takes its corners from gl_VertexID, so it needs no vertex
    // buffer; a core profile still wants a vertex array object bound.
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

const char* safeNormalizeFunction()
{
    return "vec3 safe_normalize(vec3 v)\n"
           "{\n"
           "    float l = length(v);\n"
           "    return l > 1e-5 ? v / l : vec3(0.0);\n"
           "}\n";
}

const QByteArray& meshVertexInputs()
{
    static const QByteArray text = "#ifdef QVX_SL_330\n"
                                   "layout(location = 0) QVX_IN(vec3, in_position)\n"
                                   "layout(location = 1) QVX_IN(vec3, in_normal)\n"
                                   "layout(location = 2) QVX_IN(vec3, in_tangent)\n"
                                   "layout(location = 3) QVX_IN(vec3, in_bitangent)\n"
                                   "#else\n"
                                   "QVX_IN(vec3, in_position)\n"
                                   "QVX_IN(vec3, in_normal)\n"
                                   "QVX_IN(vec3, in_tangent)\n"
                                   "QVX_IN(vec3, in_bitangent)\n"
                                   "#endif\n";
    return text;
}

const QByteArray& fullViewportVertexSource()
{
    // Corners (0, 0), (2, 0) and (0, 2) become (-1, -1), (3, -1) and (-1, 3) in clip space; the
    // long edge passes through (1, 1), so the triangle covers the viewport. With uv_size (0.5,
    // 0.5), texCoord reaches (0.5, 0.5) at the viewport's top right corner.
    static const QByteArray text = vertexPrologue()
        + "#ifdef QVX_SL_330\n"
          "const vec2 positionGen[3] = vec2[3](vec2(0.0, 0.0), vec2(2.0, 0.0), vec2(0.0, 2.0));\n"
          "#else\n"
          "QVX_IN(vec2, in_position)\n"
          "#endif\n"
          "uniform vec2 uv_size;\n"
          "QVX_OUT(vec2, texCoord)\n"
          "QVX_OUT(vec2, position)\n"
          "void main()\n"
          "{\n"
          "#ifdef QVX_SL_330\n"
          "    vec2 corner = positionGen[gl_VertexID];\n"
          "#else\n"
          "    vec2 corner = in_position;\n"
          "#endif\n"
          "    texCoord = corner * uv_size;\n"
          "    position = corner;\n"
          "    gl_Position = vec4(2.0 * corner - 1.0, 0.0, 1.0);\n"
          "}\n";
    return text;
}

} // namespace Qvx::Baking
