#pragma once

#include "oglutils/src/GlslPreprocessor.h"
#include "oglutils/tests/annotations/GlslangValidator.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace Qvx::ShadersTest {

using Vec4 = std::array<float, 4>;

// Runs GLSL library functions on the GPU: one input per pixel of a one-row RGBA32F target, read back.
// The fragment stage is assembled by the library's own preprocessor ("import" lines resolved from the
// shader resources) and also checked by glslangValidator.
class GlslHarness
{
public:
    GlslHarness();
    ~GlslHarness();

    // Why the GL context could not be made; empty when usable.
    QString unavailableReason() const;

    // `body` defines `vec4 evaluate(vec4 x)`; `imports` are module names. `setUniforms` runs with the
    // program bound, before drawing. Pixels whose fragment was discarded read back as `discarded`.
    std::vector<Vec4> run(const QStringList& imports, const QString& body, const std::vector<Vec4>& inputs,
        const std::function<void(unsigned program)>& setUniforms = {}, const OGLHelpers::ShaderDefines& defines = {});

    static constexpr float discarded = -7.0f;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

// The fragment text the harness compiles, after pre-processing.
QString assembleFragment(
    const QStringList& imports, const QString& body, int inputCount, const OGLHelpers::ShaderDefines& defines);

using AssemblyTest::glslangRejection;

} // namespace Qvx::ShadersTest
