#pragma once

#include "oglutils/src/OglInclude.h"

#include <array>

namespace PostFx {

// What the grading pass reads: the source and the values of its four steps.
struct GradePass
{
    GLuint source = 0;
    float exposure = 1.f;
    int function = 0;
    float mappingFactor = 32.f;
    float gamma = 1.f;
    std::array<float, 16> colorMatrix {};
    float vignetteStrength = 0.f;
    float vignetteFovDependence = 0.f;
    float fovY = 0.f;
};

// The engine's GLSL programs and vertex array, built by initialize and kept until release. GL thread only.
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
    // Into the bound framebuffer and viewport; leaves program, vertex array, texture of unit 0 unbound.
    void drawGrade(const GradePass& pass);

private:
    GLuint grade_ = 0;
    GLuint vertexArray_ = 0;
};

} // namespace PostFx
