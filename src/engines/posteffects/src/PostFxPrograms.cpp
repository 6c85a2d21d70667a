/*
 * Compiles the post-effect shader stages from the postfx resource and draws each pass as one
 * full-screen triangle into the bound framebuffer. build() makes the fixed programs, two samplers
 * and the vertex array, and drops them all if one program fails; the draws rely on it having
 * returned true. Each draw makes its program current, binds textures through bind(), sets its
 * uniforms and ends in draw(), which clears the bindings. Grading has many programs:
 * GradePass::variant() packs the steps in use into a key, and gradeVariant() links one program per
 * key and keeps it.
 */
#include "engines/posteffects/src/PostFxPrograms.h"

#include <QFile>
#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <cmath>

static void initPostFxResources()
{
    // Q_INIT_RESOURCE must be used outside any namespace.
    Q_INIT_RESOURCE(postfx);
}

namespace PostFx {

namespace {

// The stage at `path`, with `defines` put right after its version line.
GLuint compile(GLenum stage, const QString& path, const QByteArray& defines)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("postfx: no stage %s", qPrintable(path));
        return 0;
    }
    QByteArray text = file.readAll();
    // GLSL wants #version ahead of other code, so the defines go in behind the first newline. This
    // relies on the version line being the first line of the stage.
    if (!defines.isEmpty())
        text.insert(text.indexOf('\n') + 1, defines);
    // glShaderSource copies the string, so text need only live until that call. The null length
    // array makes GL read up to the terminating zero, which QByteArray keeps.
    const char* source = text.constData();
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        qWarning("postfx: %s: %s", qPrintable(path), log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Returns 0 after a warning when a stage or the link fails. The defines go to the fragment stage
// alone, so every grading variant shares the same vertex text.
GLuint link(const QString& vertexPath, const QString& fragmentPath, const QByteArray& defines = QByteArray())
{
    // Both stages are compiled before either result is tested, so one run logs the errors of both.
    const GLuint vertex = compile(GL_VERTEX_SHADER, vertexPath, QByteArray());
    const GLuint fragment = compile(GL_FRAGMENT_SHADER, fragmentPath, defines);
    GLuint program = 0;
    if (vertex && fragment) {
        program = glCreateProgram();
        glAttachShader(program, vertex);
        glAttachShader(program, fragment);
        glLinkProgram(program);
        GLint ok = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (!ok) {
            char log[2048] = {};
            glGetProgramInfoLog(program, sizeof log, nullptr, log);
            qWarning("postfx: link: %s", log);
            glDeleteProgram(program);
            program = 0;
        }
    }
    // An attached shader lives on until its program is deleted, so the names can go now.
    // glDeleteShader ignores 0, which covers a stage that failed.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    return program;
}

} // namespace

// Does nothing when already built. A failed build leaves grade_ at 0, so isBuilt() stays false and
// the next call tries again from the start.
bool Programs::build()
{
    if (grade_)
        return true;
    initPostFxResources();
    const QString vertex = QStringLiteral(":/postfx/grade.vert.glsl");
    grade_ = link(vertex, QStringLiteral(":/postfx/grade.frag.glsl"));
    // The default pass has function 0, stored as 0 + 1 = 1, and no other bit, so its key is 1.
    // Entering grade_ here saves a second compile when a pass has every step off.
    if (grade_)
        grades_[GradePass().variant()] = grade_;
    depthOfField_ = link(vertex, QStringLiteral(":/postfx/dof.frag.glsl"));
    glare_ = link(vertex, QStringLiteral(":/postfx/glare.frag.glsl"));
    luminance_ = link(vertex, QStringLiteral(":/postfx/luminance.frag.glsl"));
    if (!grade_ || !depthOfField_ || !glare_ || !luminance_) {
        release();
        return false;
    }
    glGenVertexArrays(1, &vertexArray_);
    glGenSamplers(1, &linear_);
    glGenSamplers(1, &nearest_);
    for (const GLuint sampler : { linear_, nearest_ }) {
        const GLint filter = sampler == linear_ ? GL_LINEAR : GL_NEAREST;
        glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, filter);
        glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, filter);
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // A sampler object overrides the texture's own parameters, so a depth texture set up for
        // comparison still yields its plain depth.
        glSamplerParameteri(sampler, GL_TEXTURE_COMPARE_MODE, GL_NONE);
    }
    return true;
}

// Needs the GL context current. Names are zeroed as they are deleted, so a second call has nothing
// to delete and build() can start again.
void Programs::release()
{
    // grade_ is also an entry of the map. It is skipped here because the next loop deletes it; the
    // entries of 0 are variants that did not build.
    for (const auto& variant : grades_)
        if (variant.second && variant.second != grade_)
            glDeleteProgram(variant.second);
    grades_.clear();
    for (GLuint* program : { &grade_, &depthOfField_, &glare_, &luminance_ }) {
        if (*program)
            glDeleteProgram(*program);
        *program = 0;
    }
    for (GLuint* sampler : { &linear_, &nearest_ }) {
        if (*sampler)
            glDeleteSamplers(1, sampler);
        *sampler = 0;
    }
    if (vertexArray_)
        glDeleteVertexArrays(1, &vertexArray_);
    vertexArray_ = 0;
}

// The program must already be current, because glUniform1i writes to the current program, not to
// the one named in the lookup.
void Programs::bind(GLuint program, int unit, GLuint texture, GLuint sampler, const char* name)
{
    glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindSampler(GLuint(unit), sampler);
    glUniform1i(glGetUniformLocation(program, name), unit);
}

// The full-screen triangle, then every unit this class uses back to nothing.
void Programs::draw()
{
    // The core profile refuses to draw without a vertex array. This class attaches no buffers to
    // it, so the vertex stage has just the vertex index to work from.
    glBindVertexArray(vertexArray_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    // Counting down makes unit 0 the last one activated, which leaves it active for the caller.
    for (int unit = 2; unit >= 0; --unit) {
        glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        glBindTexture(GL_TEXTURE_2D, 0);
        glBindSampler(GLuint(unit), 0);
    }
    glUseProgram(0);
}

// Bits 0 to 2 hold the tone function plus one, and bits 3 to 8 one flag each. Function 3 with
// gamma 2.2 and the rest at default gives 4 | 32 = 36. Just the on or off state counts, so
// changing gamma from 2.2 to 1.8 keeps the same program. gradeVariant() must unpack the same
// layout.
uint32_t GradePass::variant() const
{
    static const std::array<float, 16> identity = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
    // The clamp to −1..6 and the shift to 0..7 keep the value within three bits; a larger one
    // would spill into the lens flag.
    const int tone = std::min(std::max(function, -1), 6) + 1;
    return uint32_t(tone) | (lensPower != 0.f ? 1u << 3 : 0u) | (glare && glareLuminance > 0.f ? 1u << 4 : 0u)
        | (gamma != 1.f ? 1u << 5 : 0u) | (colorMatrix != identity ? 1u << 6 : 0u)
        | (vignetteStrength != 0.f ? 1u << 7 : 0u) | (alphaMode == 2 ? 1u << 8 : 0u);
}

GLuint Programs::gradeVariant(uint32_t variant)
{
    auto found = grades_.find(variant);
    if (found != grades_.end())
        return found->second;
    // Key 36 unpacks to TONE_FUNCTION 36 & 7 − 1 = 3 and GAMMA 1, with the other defines at 0.
    const QByteArray defines = QByteArray("#define TONE_FUNCTION ") + QByteArray::number(int(variant & 7u) - 1)
        + "\n#define LENS " + QByteArray::number((variant >> 3) & 1u) + "\n#define GLARE "
        + QByteArray::number((variant >> 4) & 1u) + "\n#define GAMMA " + QByteArray::number((variant >> 5) & 1u)
        + "\n#define MATRIX " + QByteArray::number((variant >> 6) & 1u) + "\n#define VIGNETTE "
        + QByteArray::number((variant >> 7) & 1u) + "\n#define ALPHA_OUTPUT " + QByteArray::number((variant >> 8) & 1u)
        + "\n";
    // A variant that does not build is remembered as 0, so it is not compiled again every frame.
    const GLuint program
        = link(QStringLiteral(":/postfx/grade.vert.glsl"), QStringLiteral(":/postfx/grade.frag.glsl"), defines);
    grades_[variant] = program;
    return program;
}

void Programs::drawGrade(const GradePass& pass)
{
    const GLuint p = gradeVariant(pass.variant());
    if (!p)
        return;
    glUseProgram(p);
    bind(p, 0, pass.source, linear_, "sourceTex");
    bind(p, 1, pass.glare, linear_, "glareTex");
    // The luminance texture is read by texelFetch, which ignores the sampler.
    bind(p, 2, pass.luminance, 0, "luminanceTex");
    // A step compiled out may leave its uniform without a location. The lookup then gives −1,
    // which glUniform ignores, so all values can be set for every variant.
    glUniform1f(glGetUniformLocation(p, "glareLuminance"), pass.glare ? pass.glareLuminance : 0.f);
    glUniform1i(glGetUniformLocation(p, "luminanceLevel"), std::max(pass.luminanceLevel, 0));
    glUniform1f(glGetUniformLocation(p, "lensPower"), pass.lensPower);
    glUniform1f(glGetUniformLocation(p, "lensFov"), pass.lensFov);
    glUniform1f(glGetUniformLocation(p, "exposure"), pass.exposure);
    glUniform1f(glGetUniformLocation(p, "mappingFactor"), pass.mappingFactor);
    glUniform1f(glGetUniformLocation(p, "gamma"), pass.gamma);
    glUniformMatrix4fv(glGetUniformLocation(p, "colorMatrix"), 1, GL_FALSE, pass.colorMatrix.data());
    // The vertical field of view is in radians. Strength 0.5, dependence 0.1 and fovY 0.7854 give
    // 0.5 × (1 + 0.1 × 0.4142) ≈ 0.521.
    glUniform1f(glGetUniformLocation(p, "vignetteFactor"),
        pass.vignetteStrength * (1.f + pass.vignetteFovDependence * std::tan(pass.fovY * 0.5f)));
    glUniform1f(glGetUniformLocation(p, "alphaScale"), pass.alphaScale);
    draw();
}

void Programs::drawDepthOfField(const DepthOfFieldPass& pass)
{
    const GLuint p = depthOfField_;
    glUseProgram(p);
    bind(p, 0, pass.source, linear_, "sourceTex");
    // Filtering across an edge would invent a depth lying between the two surfaces, so depth is
    // read with nearest_.
    bind(p, 1, pass.depth, nearest_, "depthTex");
    glUniform1f(glGetUniformLocation(p, "depthScale"), pass.depthScale);
    glUniform1f(glGetUniformLocation(p, "depthOffset"), pass.depthOffset);
    glUniform1f(glGetUniformLocation(p, "nearPlane"), pass.nearPlane);
    glUniform1f(glGetUniformLocation(p, "farPlane"), pass.farPlane);
    glUniform1f(glGetUniformLocation(p, "focusDistance"), pass.focusDistance);
    glUniform1f(glGetUniformLocation(p, "aperture"), pass.aperture);
    glUniform1f(glGetUniformLocation(p, "focalLength"), pass.focalLength);
    glUniform1f(glGetUniformLocation(p, "filmSize"), pass.filmSize);
    glUniform1f(glGetUniformLocation(p, "maxRadius"), pass.maxRadius);
    draw();
}

void Programs::drawGlare(const GlarePass& pass)
{
    const GLuint p = glare_;
    glUseProgram(p);
    bind(p, 0, pass.source, linear_, "sourceTex");
    glUniform2f(glGetUniformLocation(p, "direction"), pass.stepX, pass.stepY);
    glUniform1i(glGetUniformLocation(p, "extractBright"), pass.extractBright ? 1 : 0);
    glUniform1f(glGetUniformLocation(p, "threshold"), pass.threshold);
    glUniform1f(glGetUniformLocation(p, "remapFactor"), pass.remapFactor);
    draw();
}

void Programs::drawLuminance(GLuint source, float scale)
{
    const GLuint p = luminance_;
    glUseProgram(p);
    bind(p, 0, source, linear_, "sourceTex");
    glUniform1f(glGetUniformLocation(p, "luminanceScale"), scale);
    draw();
}

} // namespace PostFx
