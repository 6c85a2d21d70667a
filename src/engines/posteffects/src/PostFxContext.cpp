#include "engines/posteffects/src/PostFxContext.h"

#include "engines/posteffects/src/PostFxPrograms.h"

#include <cmath>
#include <utility>

namespace PostFx {

namespace {

struct Hooks
{
    Context::Factory factory;
    Context::Hook creation;
    Context::Hook initialization;
};

Hooks& hooks()
{
    static Hooks table;
    return table;
}

using Matrix = std::array<float, 16>; // column-major, acting on (r, g, b, 1)

Matrix identity()
{
    Matrix m {};
    m[0] = m[5] = m[10] = m[15] = 1.f;
    return m;
}

Matrix multiply(const Matrix& a, const Matrix& b)
{
    Matrix r {};
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row) {
            float sum = 0.f;
            for (int k = 0; k < 4; ++k)
                sum += a[k * 4 + row] * b[column * 4 + k];
            r[column * 4 + row] = sum;
        }
    return r;
}

// a·(1 − t) + b·t per element: exact a for t = 0 and exact b for t = 1.
Matrix mix(const Matrix& a, const Matrix& b, float t)
{
    Matrix r {};
    for (int i = 0; i < 16; ++i)
        r[i] = a[i] * (1.f - t) + b[i] * t;
    return r;
}

Matrix diagonal(float r, float g, float b)
{
    Matrix m = identity();
    m[0] = r;
    m[5] = g;
    m[10] = b;
    return m;
}

// Every output channel the Rec. 709 luminance.
Matrix luminance()
{
    const float w[3] = { 0.2126f, 0.7152f, 0.0722f };
    Matrix m = identity();
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            m[column * 4 + row] = w[column];
    return m;
}

Matrix sepia()
{
    const float rows[3][3] = { { 0.393f, 0.769f, 0.189f }, { 0.349f, 0.686f, 0.168f }, { 0.272f, 0.534f, 0.131f } };
    Matrix m = identity();
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            m[column * 4 + row] = rows[row][column];
    return m;
}

// Planck's law at three wavelengths, relative to green.
std::array<double, 3> blackbody(double kelvins)
{
    const double wavelengths[3] = { 610e-9, 550e-9, 465e-9 };
    const double c2 = 1.4388e-2;
    std::array<double, 3> out {};
    for (int i = 0; i < 3; ++i) {
        const double l = wavelengths[i];
        out[size_t(i)] = 1.0 / (std::pow(l, 5.0) * (std::exp(c2 / (l * std::max(kelvins, 100.0))) - 1.0));
    }
    const double g = out[1];
    for (double& v : out)
        v /= g;
    return out;
}

// The tint of a light at `kelvins` against a 6500 K white; exactly 1 at 6500 K.
std::array<float, 3> tint(float kelvins)
{
    const std::array<double, 3> at = blackbody(kelvins);
    const std::array<double, 3> white = blackbody(6500.0);
    return { float(at[0] / white[0]), float(at[1] / white[1]), float(at[2] / white[2]) };
}

} // namespace

struct Context::Impl_
{
    int width = 0;
    int height = 0;
    Matrix matrices[2] = { identity(), identity() };
    Programs programs;
    float exposure = 1.f;
    int function = 0;
    float mappingFactor = 32.f;
    float gamma = 1.f;
    float vignetteStrength = 0.f;
    float vignetteFovDependence = 0.f;
    float fovY = 0.7853982f;
    GLuint source = 0;
    GLuint output = 0;

    Matrix& matrix(int index) { return matrices[index == 1 ? 1 : 0]; }
    void compose(int index, const Matrix& op) { matrix(index) = multiply(op, matrix(index)); }
};

std::unique_ptr<Context> Context::instantiate()
{
    if (hooks().creation && !hooks().creation())
        return nullptr;
    if (hooks().factory)
        return hooks().factory();
    return std::make_unique<Context>();
}

void Context::setFactory(Factory factory)
{
    hooks().factory = std::move(factory);
}

void Context::setCreationHook(Hook hook)
{
    hooks().creation = std::move(hook);
}

void Context::setInitializationHook(Hook hook)
{
    hooks().initialization = std::move(hook);
}

Context::Context()
    : impl_(std::make_unique<Impl_>())
{
}

Context::~Context() = default;

int Context::initialize(
    int width, int height, GLuint, uint32_t, uint32_t, uint32_t interfaceVersion, const Configuration&)
{
    if (hooks().initialization && !hooks().initialization())
        return 1;
    if (interfaceVersion != kInterfaceVersion || width <= 0 || height <= 0)
        return 2;
    if (!impl_->programs.build())
        return 3;
    impl_->width = width;
    impl_->height = height;
    return 0;
}

int Context::width() const
{
    return impl_->width;
}

int Context::height() const
{
    return impl_->height;
}

void Context::release()
{
    impl_->programs.release();
    impl_->width = impl_->height = 0;
}

void Context::resetColorMatrix(int index)
{
    impl_->matrix(index) = identity();
}

void Context::setAntialiasEnable(bool) { }
void Context::setDepthOfFieldEnable(bool) { }
void Context::setFocusPoint(int, float, float) { }
void Context::setDepthOfFieldLens(float, float, float, float, float, float) { }
void Context::setDepthOfFieldEdgeQuality(int) { }

void Context::setTonemap(float exposure, int function, float mappingFactor, float gamma, float)
{
    impl_->exposure = exposure;
    impl_->function = function;
    impl_->mappingFactor = mappingFactor;
    impl_->gamma = gamma;
}

void Context::setSaturation(int matrix, float saturation)
{
    impl_->compose(matrix, mix(luminance(), identity(), saturation));
}

void Context::setContrast(int matrix, float contrast)
{
    Matrix m = diagonal(contrast, contrast, contrast);
    m[12] = m[13] = m[14] = 0.5f * (1.f - contrast);
    impl_->compose(matrix, m);
}

void Context::setBrightness(int matrix, float brightness)
{
    impl_->compose(matrix, diagonal(brightness, brightness, brightness));
}

void Context::setBias(int matrix, float bias, float factor)
{
    Matrix m = diagonal(factor, factor, factor);
    m[12] = m[13] = m[14] = bias;
    impl_->compose(matrix, m);
}

void Context::setGrayscale(int matrix)
{
    impl_->compose(matrix, luminance());
}

void Context::setNegative(int matrix)
{
    Matrix m = diagonal(-1.f, -1.f, -1.f);
    m[12] = m[13] = m[14] = 1.f;
    impl_->compose(matrix, m);
}

void Context::setSepiaTone(int matrix, float ratio)
{
    impl_->compose(matrix, mix(identity(), sepia(), ratio));
}

void Context::setColorTemperature(int matrix, float kelvins, float luminance)
{
    const std::array<float, 3> t = tint(kelvins);
    impl_->compose(matrix, diagonal(t[0] * luminance, t[1] * luminance, t[2] * luminance));
}

void Context::setWhiteBalance(int matrix, float kelvins, float luminance)
{
    const std::array<float, 3> t = tint(kelvins);
    impl_->compose(matrix, diagonal(luminance / t[0], luminance / t[1], luminance / t[2]));
}

void Context::setGlareParameters(float, float, float, float) { }
void Context::setGlareShape(int) { }
void Context::setLensDistortionEnable(bool) { }
void Context::setLensDistortion(float, float) { }
void Context::setLensDistortionEdge(float, float) { }
void Context::setLensDistortionOption(int) { }

void Context::setVignette(float strength, float fovDependence)
{
    impl_->vignetteStrength = strength;
    impl_->vignetteFovDependence = fovDependence;
}

void Context::setScenePerspective(float, float, float fovYRadians)
{
    impl_->fovY = fovYRadians;
}

void Context::setDeltaTime(float) { }
void Context::setSceneLuminanceScale(float) { }

void Context::registerSceneSource(GLuint texture, int, int, GLenum)
{
    impl_->source = texture;
}

void Context::setDepthFactorSource(int, GLuint, int, int, GLenum, int, float, float) { }

void Context::registerOutputSurface(GLuint framebuffer, int, int, GLenum, int, int)
{
    impl_->output = framebuffer;
}

void Context::unregisterDeviceTexture(GLuint texture)
{
    if (impl_->source == texture)
        impl_->source = 0;
}

void Context::unregisterDeviceSurface(GLuint framebuffer)
{
    if (impl_->output == framebuffer)
        impl_->output = 0;
}

void Context::setAlphaOutputParameters(int, float) { }

void Context::applyEffects(uint32_t)
{
    if (!impl_->source || !impl_->programs.isBuilt())
        return;
    glBindFramebuffer(GL_FRAMEBUFFER, impl_->output);
    glViewport(0, 0, impl_->width, impl_->height);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    GradePass pass;
    pass.source = impl_->source;
    pass.exposure = impl_->exposure;
    pass.function = impl_->function;
    pass.mappingFactor = impl_->mappingFactor;
    pass.gamma = impl_->gamma;
    pass.colorMatrix = impl_->matrices[1];
    pass.vignetteStrength = impl_->vignetteStrength;
    pass.vignetteFovDependence = impl_->vignetteFovDependence;
    pass.fovY = impl_->fovY;
    impl_->programs.drawGrade(pass);
}

std::array<float, 16> Context::colorMatrix(int index) const
{
    return impl_->matrices[index == 1 ? 1 : 0];
}

} // namespace PostFx
