#pragma once

#include "oglutils/src/OglInclude.h"

#include <array>
#include <cstdint>
#include <map>

namespace PostFx {

// What the grading pass reads: the source, the glare and luminance textures and the values of its steps.
struct GradePass
{
    GLuint source = 0;
    GLuint glare = 0;
    float glareLuminance = 0.f; // 0 reads no glare
    GLuint luminance = 0;
    int luminanceLevel = 0; // the 1 × 1 level of the log-luminance texture, read when function is −1
    float lensPower = 0.f;
    float lensFov = 0.f;
    float exposure = 1.f;
    int function = 0;
    float mappingFactor = 32.f;
    float gamma = 1.f;
    std::array<float, 16> colorMatrix { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
    float vignetteStrength = 0.f;
    float vignetteFovDependence = 0.f;
    float fovY = 0.f;
    int alphaMode = 0;
    float alphaScale = 1.f;

    // Which steps the pass uses: the key of its compiled variant.
    uint32_t variant() const;
};

// What the depth-of-field pass reads: colour, window depth, the perspective and the lens.
struct DepthOfFieldPass
{
    GLuint source = 0;
    GLuint depth = 0;
    float depthScale = 1.f;
    float depthOffset = 0.f;
    float nearPlane = 0.1f;
    float farPlane = 100.f;
    float focusDistance = 1.f;
    float aperture = 0.f;
    float focalLength = 0.f;
    float filmSize = 0.024f;
    float maxRadius = 12.f;
};

// What one glare pass reads: a source, the step between its taps, and whether it keeps the bright part first.
struct GlarePass
{
    GLuint source = 0;
    float stepX = 0.f;
    float stepY = 0.f;
    bool extractBright = false;
    float threshold = 1.f;
    float remapFactor = 1.f;
};

// The engine's GLSL programs, samplers and vertex array, built by initialize and kept until release. GL thread
// only. Each draw goes into the bound framebuffer and viewport and leaves program, vertex array, samplers and
// the textures of the units it used unbound, unit 0 active.
class Programs
{
public:
    Programs() = default;
    ~Programs() = default; // release() runs with the context current; the context's end frees the rest
    Programs(const Programs&) = delete;
    Programs& operator=(const Programs&) = delete;

    bool build();
    bool isBuilt() const { return grade_ != 0; }
    void release();
    void drawGrade(const GradePass& pass);
    void drawDepthOfField(const DepthOfFieldPass& pass);
    void drawGlare(const GlarePass& pass);
    // The log luminance of `source`, times `scale`, into the bound target.
    void drawLuminance(GLuint source, float scale);

private:
    // The grading program compiled for `variant`, made at its first use; 0 when it did not build.
    GLuint gradeVariant(uint32_t variant);
    void bind(GLuint program, int unit, GLuint texture, GLuint sampler, const char* name);
    void draw();

    GLuint grade_ = 0; // the variant with every step off, built first to find errors early
    std::map<uint32_t, GLuint> grades_;
    GLuint depthOfField_ = 0;
    GLuint glare_ = 0;
    GLuint luminance_ = 0;
    GLuint linear_ = 0; // bilinear, clamped at the edges
    GLuint nearest_ = 0; // for depth: no filtering, no comparison
    GLuint vertexArray_ = 0;
};

} // namespace PostFx
