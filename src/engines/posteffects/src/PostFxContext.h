#pragma once

// The post-effects engine's context: one call per operation, in the order a frame makes them (parameters, the
// scene perspective, the registered sources and output, then apply). Every call runs on the thread whose GL
// context made it, with that context current. Tests replace the factory or fail creation and initialisation
// through the hooks; the hooks are set before any context is made and read on the GL thread.

#include "oglutils/src/OglInclude.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace PostFx {

// What initialize is given besides the size; the engine reads none of it yet.
struct Configuration
{
    uint32_t maxViews = 1;
};

constexpr uint32_t kInterfaceVersion = 1;

class Context
{
public:
    using Factory = std::function<std::unique_ptr<Context>()>;
    using Hook = std::function<bool()>; // false fails the step

    // A new context, or null when the creation hook says no. The factory, when set, makes it instead.
    static std::unique_ptr<Context> instantiate();
    static void setFactory(Factory factory);
    static void setCreationHook(Hook hook);
    static void setInitializationHook(Hook hook);

    Context();
    virtual ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // 0 on success; the size becomes the context's. Compiles the passes.
    virtual int initialize(int width, int height, GLuint framebuffer, uint32_t flags, uint32_t options,
        uint32_t interfaceVersion, const Configuration& configuration);
    virtual int width() const;
    virtual int height() const;
    // Deletes the GL objects of the context; with its GL context current.
    virtual void release();

    virtual void resetColorMatrix(int index);
    virtual void setAntialiasEnable(bool enable);
    virtual void setDepthOfFieldEnable(bool enable);
    virtual void setFocusPoint(int view, float x, float y);
    virtual void setDepthOfFieldLens(
        float focusDistance, float aperture, float focusRange, float bokehShape, float angle, float filmSize);
    virtual void setDepthOfFieldEdgeQuality(int quality);
    virtual void setTonemap(float exposure, int function, float mappingFactor, float gamma, float ditherOffsetScale);
    virtual void setSaturation(int matrix, float saturation);
    virtual void setContrast(int matrix, float contrast);
    virtual void setBrightness(int matrix, float brightness);
    virtual void setBias(int matrix, float bias, float factor);
    virtual void setGrayscale(int matrix);
    virtual void setNegative(int matrix);
    virtual void setSepiaTone(int matrix, float ratio);
    virtual void setColorTemperature(int matrix, float kelvins, float luminance);
    virtual void setWhiteBalance(int matrix, float kelvins, float luminance);
    virtual void setGlareParameters(float luminance, float threshold, float scale, float remapFactor);
    virtual void setGlareShape(int shape);
    virtual void setLensDistortionEnable(bool enable);
    virtual void setLensDistortion(float power, float fovRadians);
    virtual void setLensDistortionEdge(float roundness, float smoothness);
    virtual void setLensDistortionOption(int option);
    virtual void setVignette(float strength, float fovDependence);
    virtual void setScenePerspective(float nearPlane, float farPlane, float fovYRadians);
    virtual void setDeltaTime(float seconds);
    virtual void setSceneLuminanceScale(float scale);
    virtual void registerSceneSource(GLuint texture, int width, int height, GLenum format);
    virtual void setDepthFactorSource(
        int slot, GLuint texture, int width, int height, GLenum format, int channel, float scale, float offset);
    virtual void registerOutputSurface(GLuint framebuffer, int width, int height, GLenum format, int a, int b);
    virtual void unregisterDeviceTexture(GLuint texture);
    virtual void unregisterDeviceSurface(GLuint framebuffer);
    virtual void setAlphaOutputParameters(int mode, float scale);
    // Draws the enabled effects from the registered sources into the registered output. Leaves the output bound,
    // texture unit 0 active, program and vertex array 0, blending and depth test off.
    virtual void applyEffects(uint32_t flags);

    // How many intermediate textures the contexts of this process have made, for tests and benchmarks.
    static uint64_t texturesAllocated();

    // The colour matrix `index` as composed so far (column-major), for tests and tools.
    std::array<float, 16> colorMatrix(int index) const;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace PostFx
