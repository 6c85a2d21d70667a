/*
 * Records post-effect parameters and turns a registered colour texture into the finished image.
 * The setters draw nothing: they store values or multiply an operation into one of two colour
 * matrices. applyEffects then runs the passes that the settings ask for: depth of field replaces
 * the colour image, glare and luminance are derived from that result, and a final grade combines
 * them into the registered framebuffer. The programs must be built by initialize and a source
 * registered beforehand, or applyEffects returns without drawing. Intermediate targets are kept
 * between frames and remade when the size changes.
 */
#include "engines/posteffects/src/PostFxContext.h"

#include "engines/posteffects/src/PostFxPrograms.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace PostFx {

namespace {

// Shared by all contexts of the process. An empty hook lets its step go ahead, and an empty
// factory means a plain Context.
struct Hooks
{
    Context::Factory factory;
    Context::Hook creation;
    Context::Hook initialization;
};

Hooks& hooks()
{
    // Built on first use, so a hook can be set even during another file's static initialisation.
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

// The product applies b first and then a. Column c, row r lies at c * 4 + r, which puts the
// constant offsets of r, g and b at indices 12, 13 and 14.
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
    // The weights sum to 1, so neutral greys keep their value.
    const float w[3] = { 0.2126f, 0.7152f, 0.0722f };
    Matrix m = identity();
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            m[column * 4 + row] = w[column];
    return m;
}

// The table is written by output row and the loop turns it into column-major order. White becomes
// about (1.351, 1.203, 0.937); nothing is clamped here.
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
        // The constant factors of the law are left out, as they cancel in the division by green.
        // The floor of 100 K prevents a division by zero and keeps the exponential finite: at 465
        // nm the exponent is then about 309, while a double overflows near 710.
        out[size_t(i)] = 1.0 / (std::pow(l, 5.0) * (std::exp(c2 / (l * std::max(kelvins, 100.0))) - 1.0));
    }
    // Taken as a copy, because the loop overwrites out[1] with 1 before it reaches blue.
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

// An intermediate colour target of the passes; its texture is made again only when its size changes.
struct Target
{
    GLuint texture = 0;
    GLuint framebuffer = 0;
    int width = 0;
    int height = 0;

    // Makes the target `width` × `height` (mipmapped down to 1 × 1 when `levels` > 1) and binds it for drawing.
    void bindFor(int w, int h, GLenum format, int levels = 1)
    {
        // Only the size is compared, so a target must be given the same format and level count on
        // every call, as applyEffects does.
        if (w != width || h != height) {
            // Storage from glTexStorage2D is immutable, so a new size needs a new texture object.
            release();
            glGenTextures(1, &texture);
            glBindTexture(GL_TEXTURE_2D, texture);
            glTexStorage2D(GL_TEXTURE_2D, levels, format, w, h);
            glBindTexture(GL_TEXTURE_2D, 0);
            glGenFramebuffers(1, &framebuffer);
            glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            // Draws go to level 0 only; further levels have to be filled by glGenerateMipmap.
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
            width = w;
            height = h;
            ++allocations();
        }
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, width, height);
    }
    void release()
    {
        if (framebuffer)
            glDeleteFramebuffers(1, &framebuffer);
        if (texture)
            glDeleteTextures(1, &texture);
        // The zero size makes the next bindFor create the objects again, and the zero names keep a
        // second release from deleting anything.
        texture = framebuffer = 0;
        width = height = 0;
    }
    static uint64_t& allocations()
    {
        static uint64_t count = 0;
        return count;
    }
};

// The log-luminance target: 64 × 64 averaged by its mipmap chain down to the 1 × 1 level 6.
constexpr int kLuminanceSize = 64;
// The sizes 64, 32, 16, 8, 4, 2 and 1 make seven levels, numbered 0 to 6. Change both constants
// together.
constexpr int kLuminanceLevels = 7;

} // namespace

// All state of a context. The names in source, depth and output belong to the caller and are only
// remembered, with 0 for none registered; the programs and the Targets belong to the context and
// are deleted by release.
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
    bool depthOfField = false;
    DepthOfFieldPass lens; // the perspective, the lens and the depth source's scale and offset
    float glareLuminance = 0.f;
    float glareThreshold = 1.f;
    float glareScale = 1.f;
    float glareRemap = 1.f;
    bool lensDistortion = false;
    float lensPower = 0.f;
    float lensFov = 0.f;
    float luminanceScale = 1.f;
    int alphaMode = 0;
    float alphaScale = 1.f;
    GLuint source = 0;
    GLuint depth = 0;
    GLuint output = 0;
    Target focused;
    Target glare[2];
    Target luminance;

    // Any index other than 1 selects the first matrix, so no index reaches outside the array.
    Matrix& matrix(int index) { return matrices[index == 1 ? 1 : 0]; }
    // The new operation goes on the left and so acts after those already composed, which makes the
    // call order matter. Brightness 2 followed by bias 0.1 with factor 1 gives 2c + 0.1; the
    // reverse gives 2c + 0.2.
    void compose(int index, const Matrix& op) { matrix(index) = multiply(op, matrix(index)); }
};

std::unique_ptr<Context> Context::instantiate()
{
    // The hook is asked before the factory, so its refusal also holds when a factory is set.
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

// Returns 1 when the hook refuses, 2 for a wrong interface version or a size that is not positive,
// and 3 when the programs do not build. The size is stored last, so a failed call leaves the
// previous one in place.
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

// Clears the context's own GL objects and its size; parameters, colour matrices and registered
// names stay as they were.
void Context::release()
{
    impl_->programs.release();
    for (Target* target : { &impl_->focused, &impl_->glare[0], &impl_->glare[1], &impl_->luminance })
        target->release();
    impl_->width = impl_->height = 0;
}

void Context::resetColorMatrix(int index)
{
    impl_->matrix(index) = identity();
}

void Context::setAntialiasEnable(bool) { }
void Context::setDepthOfFieldEnable(bool enable)
{
    impl_->depthOfField = enable;
}

// The focus is given as a distance; the focus point would only matter for focusing on what lies under it.
void Context::setFocusPoint(int, float, float) { }

// Derives the focal length from the full view angle in radians and the film size: with 0.024 and
// an angle of 0.7854 it is 0.012 / tan(0.3927), about 0.029. A film size that is not positive
// falls back to 0.024.
void Context::setDepthOfFieldLens(float focusDistance, float aperture, float, float, float angle, float filmSize)
{
    DepthOfFieldPass& lens = impl_->lens;
    lens.focusDistance = focusDistance;
    lens.aperture = aperture;
    lens.filmSize = filmSize > 0.f ? filmSize : 0.024f;
    // The limits keep the tangent away from 0, where the division would blow up, and below its
    // pole at about 1.5708.
    const float halfAngle = std::min(std::max(angle * 0.5f, 1e-3f), 1.55f);
    lens.focalLength = 0.5f * lens.filmSize / std::tan(halfAngle);
}

void Context::setDepthOfFieldEdgeQuality(int) { }

// A negative function selects automatic exposure: applyEffects then adds the luminance pass. The
// last argument is ignored.
void Context::setTonemap(float exposure, int function, float mappingFactor, float gamma, float)
{
    impl_->exposure = exposure;
    impl_->function = function;
    impl_->mappingFactor = mappingFactor;
    impl_->gamma = gamma;
}

// 0 gives grey and 1 leaves colours alone. Larger values extrapolate: 2 gives twice the colour
// minus its luminance.
void Context::setSaturation(int matrix, float saturation)
{
    impl_->compose(matrix, mix(luminance(), identity(), saturation));
}

void Context::setContrast(int matrix, float contrast)
{
    Matrix m = diagonal(contrast, contrast, contrast);
    // The offset keeps 0.5 fixed: with contrast 2 it is -0.5, so 0.5 stays 0.5 and 0.75 becomes 1.
    m[12] = m[13] = m[14] = 0.5f * (1.f - contrast);
    impl_->compose(matrix, m);
}

void Context::setBrightness(int matrix, float brightness)
{
    impl_->compose(matrix, diagonal(brightness, brightness, brightness));
}

// Gives factor * c + bias; the bias itself is not scaled.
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

// The ends are the other way round from setSaturation: ratio 0 leaves the image alone and 1 is
// full sepia.
void Context::setSepiaTone(int matrix, float ratio)
{
    impl_->compose(matrix, mix(identity(), sepia(), ratio));
}

// The parameter hides the luminance() matrix function inside this body.
void Context::setColorTemperature(int matrix, float kelvins, float luminance)
{
    const std::array<float, 3> t = tint(kelvins);
    impl_->compose(matrix, diagonal(t[0] * luminance, t[1] * luminance, t[2] * luminance));
}

// Divides by the tint where setColorTemperature multiplies, so with luminance 1 and equal kelvins
// the two cancel, up to rounding.
void Context::setWhiteBalance(int matrix, float kelvins, float luminance)
{
    const std::array<float, 3> t = tint(kelvins);
    impl_->compose(matrix, diagonal(luminance / t[0], luminance / t[1], luminance / t[2]));
}

void Context::setGlareParameters(float luminance, float threshold, float scale, float remapFactor)
{
    // Negative input becomes 0, the value at which applyEffects leaves the glare passes out.
    impl_->glareLuminance = std::max(luminance, 0.f);
    impl_->glareThreshold = threshold;
    impl_->glareScale = std::max(scale, 0.f);
    impl_->glareRemap = std::max(remapFactor, 1e-4f);
}

// One round shape for every glare shape.
void Context::setGlareShape(int) { }

void Context::setLensDistortionEnable(bool enable)
{
    impl_->lensDistortion = enable;
}

void Context::setLensDistortion(float power, float fovRadians)
{
    impl_->lensPower = power;
    impl_->lensFov = fovRadians;
}

void Context::setLensDistortionEdge(float, float) { }
void Context::setLensDistortionOption(int) { }

void Context::setVignette(float strength, float fovDependence)
{
    impl_->vignetteStrength = strength;
    impl_->vignetteFovDependence = fovDependence;
}

void Context::setScenePerspective(float nearPlane, float farPlane, float fovYRadians)
{
    impl_->lens.nearPlane = nearPlane;
    impl_->lens.farPlane = farPlane;
    impl_->fovY = fovYRadians;
}

// The automatic exposure follows each frame at once, so the frame time is not needed.
void Context::setDeltaTime(float) { }

void Context::setSceneLuminanceScale(float scale)
{
    impl_->luminanceScale = scale;
}

void Context::registerSceneSource(GLuint texture, int, int, GLenum)
{
    impl_->source = texture;
}

void Context::setDepthFactorSource(int slot, GLuint texture, int, int, GLenum, int, float scale, float offset)
{
    // Only slot 0 feeds depth of field; calls for other slots change nothing.
    if (slot != 0)
        return;
    impl_->depth = texture;
    impl_->lens.depthScale = scale;
    impl_->lens.depthOffset = offset;
}

void Context::registerOutputSurface(GLuint framebuffer, int, int, GLenum, int, int)
{
    impl_->output = framebuffer;
}

void Context::unregisterDeviceTexture(GLuint texture)
{
    // A name is cleared only if it is still the registered one, so a late call for a replaced
    // texture does not drop its successor. Without a source nothing is drawn; without depth only
    // depth of field is skipped.
    if (impl_->source == texture)
        impl_->source = 0;
    if (impl_->depth == texture)
        impl_->depth = 0;
}

void Context::unregisterDeviceSurface(GLuint framebuffer)
{
    // Framebuffer 0 is GL's default one, so an applyEffects after this draws there until another
    // output is registered.
    if (impl_->output == framebuffer)
        impl_->output = 0;
}

void Context::setAlphaOutputParameters(int mode, float scale)
{
    impl_->alphaMode = mode;
    impl_->alphaScale = scale;
}

void Context::applyEffects(uint32_t)
{
    Impl_& d = *impl_;
    // Returns before any GL call, so the state and the output stay untouched.
    if (!d.source || !d.programs.isBuilt())
        return;
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    GLuint colour = d.source;
    if (d.depthOfField && d.depth && d.lens.aperture > 0.f) {
        d.focused.bindFor(d.width, d.height, GL_RGBA16F);
        // Works on a copy, so this frame's texture names do not end up in the stored lens
        // settings.
        DepthOfFieldPass dof = d.lens;
        dof.source = colour;
        dof.depth = d.depth;
        d.programs.drawDepthOfField(dof);
        colour = d.focused.texture;
    }
    GradePass pass;
    // Two draws: the first steps along x and extracts the bright parts, the second steps along y
    // over that result. For a height of 1080 and scale 1 the stride is 4.22 rounded to 4 texels.
    // Dividing by the width or height turns it into texture coordinates.
    if (d.glareLuminance > 0.f) {
        // Whole texels between taps, so each tap reads one texel; wider for a larger scale or image.
        const float stride = std::max(1.f, std::round(d.glareScale * float(d.height) / 256.f));
        GlarePass glare;
        glare.threshold = d.glareThreshold;
        glare.remapFactor = d.glareRemap;
        d.glare[0].bindFor(d.width, d.height, GL_RGBA16F);
        glare.source = colour;
        glare.stepX = stride / float(d.width);
        glare.extractBright = true;
        d.programs.drawGlare(glare);
        // A second target is needed because a texture must not be read while it is being drawn
        // into.
        d.glare[1].bindFor(d.width, d.height, GL_RGBA16F);
        glare.source = d.glare[0].texture;
        glare.stepX = 0.f;
        glare.stepY = stride / float(d.height);
        // The first draw has already extracted the bright parts; doing it again would apply the
        // threshold twice.
        glare.extractBright = false;
        d.programs.drawGlare(glare);
        pass.glare = d.glare[1].texture;
        pass.glareLuminance = d.glareLuminance;
    }
    if (d.function < 0) {
        d.luminance.bindFor(kLuminanceSize, kLuminanceSize, GL_R32F, kLuminanceLevels);
        d.programs.drawLuminance(colour, d.luminanceScale);
        glBindTexture(GL_TEXTURE_2D, d.luminance.texture);
        // Has to run every frame, since the draw refreshes level 0 only and the grade is pointed
        // at the last level.
        glGenerateMipmap(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, 0);
        pass.luminance = d.luminance.texture;
        pass.luminanceLevel = kLuminanceLevels - 1;
    }
    // Each bindFor changed the framebuffer and the viewport, the luminance pass to 64 × 64, so
    // both are set again for the full-size output.
    glBindFramebuffer(GL_FRAMEBUFFER, d.output);
    glViewport(0, 0, d.width, d.height);
    pass.source = colour;
    // When distortion is off, the pass keeps its own defaults and the stored power and angle wait
    // for the next enable.
    if (d.lensDistortion) {
        pass.lensPower = d.lensPower;
        pass.lensFov = d.lensFov;
    }
    pass.exposure = d.exposure;
    pass.function = d.function;
    pass.mappingFactor = d.mappingFactor;
    pass.gamma = d.gamma;
    pass.colorMatrix = d.matrices[1];
    pass.vignetteStrength = d.vignetteStrength;
    pass.vignetteFovDependence = d.vignetteFovDependence;
    pass.fovY = d.fovY;
    pass.alphaMode = d.alphaMode;
    pass.alphaScale = d.alphaScale;
    d.programs.drawGrade(pass);
}

// The count only grows: releasing a target does not lower it, so a difference of zero between two
// frames means that no texture was remade.
uint64_t Context::texturesAllocated()
{
    return Target::allocations();
}

std::array<float, 16> Context::colorMatrix(int index) const
{
    return impl_->matrices[index == 1 ? 1 : 0];
}

} // namespace PostFx
