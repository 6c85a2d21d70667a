#pragma once

// What the viewport derives on the CPU from an environment panorama, once per image: the light rays that cast
// its shadows and the irradiance matrices of its diffuse light. A panorama of W x H pixels: row r is the polar
// angle (row 0 on the +Y pole), column c the azimuth.

#include "image/src/Surface.h"

#include <QMatrix4x4>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace Qvx {

namespace Surfaces {
class IGenericSampler;
}

// A direction towards the environment (x, y, z; +Y towards row 0) and the number of draws that landed on it.
struct alignas(16) LightRay
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float weight = 0.0f;
};

namespace K7Renderer {

// The registry's single tag through which the shadow pass finds the environment's light rays: one entity holds
// it at a time (the sky box of the scene). Both fields are zero until the environment is first updated.
struct Environment
{
    const std::vector<LightRay>* lightRays = nullptr;
    // In turns, as the sky box's rotation.
    float rotation = 0.0f;
};

} // namespace K7Renderer

// Red, green and blue: the irradiance of a channel towards the unit n = (x, y, z, 1) of the panorama's frame
// (z towards row 0) is n^T M n.
struct IrradianceMatrices
{
    QMatrix4x4 red;
    QMatrix4x4 green;
    QMatrix4x4 blue;
};

// A row-major grid of floats.
class FloatImage
{
public:
    // Drops the old values; the new ones are uninitialised.
    void resize(std::uint32_t width, std::uint32_t height);
    // Resizes to the surface and stores (r + g + b) x rowWeight((y + 0.5) / height) of every pixel.
    void fromSampler(
        const Image::Surface& surface, const Surfaces::IGenericSampler& sampler, float (*rowWeight)(float));
    // Fills `table` with the (width + 1) x (height + 1) summed-area table of this grid, in single precision.
    void summedAreaTable(FloatImage& table) const;
    // On a summed-area table: the sum of the source cells x0 <= x < x1, y0 <= y < y1.
    float boxSum(std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1) const
    {
        return at(x1, y1) + at(x0, y0) - at(x1, y0) - at(x0, y1);
    }

    float at(std::uint32_t x, std::uint32_t y) const { return values_[std::size_t(y) * width_ + x]; }
    float* row(std::uint32_t y) { return values_.get() + std::size_t(y) * width_; }
    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }

private:
    std::unique_ptr<float[]> values_;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
};

// sin(pi t): the weight of a panorama row at normalised height t, the solid angle it covers.
float latitudeWeight(float t);

// A uniform draw in [0, 1): the next output converted to the nearest float times 2^-32, drawn again when that
// rounds up to 1.
float uniformDraw(std::mt19937& random);

// Descends from the region [x0, x1) x [y0, y1) of a summed-area table to one pixel, each split taken with the
// probability of its half's sum; returns (column, row).
std::pair<std::uint32_t, std::uint32_t> sampleSummedAreaTable(const FloatImage& table, std::uint32_t x0,
    std::uint32_t y0, std::uint32_t x1, std::uint32_t y1, std::mt19937& random);

// Up to `count` directions drawn with the probability of the brightness each pixel contributes (a fixed seed:
// the result depends on the image and the count only), the most aligned with the bulk first, ordered with the
// vector features that Image::vectorFeatures allows. None for a surface
// without pixels or a format without a sampler.
std::vector<LightRay> generateLightRays(const Image::Surface& environment, std::uint64_t count);

// Sorts the rays by their weighted alignment with all rays, most aligned first, equal scores the higher index
// first. The dot products use SSE4.1 when the feature word (Qvx::cpuFeatures bits) has it.
void orderLightRays(std::vector<LightRay>& rays, std::uint32_t features);

// The second-order spherical-harmonic projection of the panorama as three quadratic forms, scaled so that a
// uniform environment of value v gives v in every direction. Identity matrices for a null surface or one without
// data.
IrradianceMatrices computeIrradianceMatrices(const Image::Surface* environment);

} // namespace Qvx
