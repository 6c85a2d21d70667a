/*
 * Turns a latitude-longitude environment image into lighting data by two separate routes.
 * generateLightRays reduces the pixels to latitude-weighted brightness, builds a summed-area
 * table, draws pixels in proportion to that brightness and orders the resulting rays by how much
 * ray weight lies around their direction. computeIrradianceMatrices integrates the image against
 * nine spherical harmonics and packs them into a 4×4 matrix per colour. The ray route takes y as
 * its polar axis, the matrix route z.
 */
#include "renderer/src/EnvironmentLighting.h"

#include "image/src/PixelConversion.h"
#include "image/src/SurfaceSamplers.h"
#include "log/src/LogManager.h"
#include "utils/src/CpuFeatures.h"

#include <algorithm>
#include <cmath>
#include <smmintrin.h>

namespace Qvx {

namespace {

constexpr float kPi = 3.1415927f;

// Sines and cosines of float angles through double precision, rounded once: the same bits on every libm.
float sinOf(float angle)
{
    return static_cast<float>(std::sin(static_cast<double>(angle)));
}

float cosOf(float angle)
{
    return static_cast<float>(std::cos(static_cast<double>(angle)));
}

float scalarDot(const LightRay& a, const LightRay& b)
{
    return a.x * b.x + (a.y * b.y + a.z * b.z);
}

// A ray's score is the weighted sum of its dot products with every ray, itself included, so a ray
// among heavy neighbours scores high. The work grows with the square of the ray count, and scores
// must already have one entry per ray.
void scoresScalar(const std::vector<LightRay>& rays, std::vector<std::pair<float, std::size_t>>& scores)
{
    for (std::size_t i = 0; i < rays.size(); ++i) {
        float s = 0.0f;
        for (const LightRay& other : rays)
            s += other.weight * scalarDot(rays[i], other);
        scores[i] = { s, i };
    }
}

// The attribute permits SSE4.1 in this function alone, so it may run only after a CPU check, as in
// orderLightRays. The aligned load reads x, y, z and weight together and needs each LightRay on a
// 16-byte boundary.
__attribute__((target("sse4.1"))) void scoresSse41(
    const std::vector<LightRay>& rays, std::vector<std::pair<float, std::size_t>>& scores)
{
    for (std::size_t i = 0; i < rays.size(); ++i) {
        const __m128 a = _mm_load_ps(&rays[i].x);
        float s = 0.0f;
        for (const LightRay& other : rays) {
            // x, y and z multiplied and summed into the lowest lane; the weight lane is left out.
            const float dot = _mm_cvtss_f32(_mm_dp_ps(a, _mm_load_ps(&other.x), 0x71));
            s += other.weight * dot;
        }
        scores[i] = { s, i };
    }
}

} // namespace

void FloatImage::resize(std::uint32_t width, std::uint32_t height)
{
    // The old buffer is freed before the new one is allocated, so both are not held at once; the
    // new values are uninitialised.
    values_.reset();
    values_.reset(new float[std::size_t(width) * height]);
    width_ = width;
    height_ = height;
}

void FloatImage::fromSampler(
    const Image::Surface& surface, const Surfaces::IGenericSampler& sampler, float (*rowWeight)(float))
{
    const auto width = static_cast<std::uint32_t>(surface.width());
    const auto height = static_cast<std::uint32_t>(surface.height());
    resize(width, height);
    for (std::uint32_t y = 0; y < height; ++y) {
        // The weight is taken at the row's centre as a fraction of the height: row 0 of 4 gives
        // 0.125.
        const float weight = rowWeight((static_cast<float>(y) + 0.5f) / static_cast<float>(height));
        float* out = row(y);
        for (std::uint32_t x = 0; x < width; ++x) {
            const Surfaces::Color4f p = sampler.fetch(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
            out[x] = (p.r + p.g + p.b) * weight;
        }
    }
}

void FloatImage::summedAreaTable(FloatImage& table) const
{
    table.resize(width_ + 1, height_ + 1);
    std::fill_n(table.row(0), width_ + 1, 0.0f);
    for (std::uint32_t y = 1; y <= height_; ++y) {
        float* s = table.row(y);
        const float* above = table.row(y - 1);
        const float* source = values_.get() + std::size_t(y - 1) * width_;
        s[0] = 0.0f;
        // The zero row and column spare the edges a special case. For an image with rows (1, 2)
        // and (3, 4) the table's last row is 0, 4, 10, ending in the sum of all four pixels.
        for (std::uint32_t x = 1; x <= width_; ++x)
            s[x] = s[x - 1] + above[x] - above[x - 1] + source[x - 1];
    }
}

float latitudeWeight(float t)
{
    // Rows near the poles cover less of the sphere: the weight is about 1 at t = 0.5 and falls
    // towards 0 at both ends.
    return sinOf(t * kPi);
}

float uniformDraw(std::mt19937& random)
{
    for (;;) {
        const float u = static_cast<float>(random()) * 0x1p-32f;
        // The largest 32-bit draws round up to 2^32 as floats and would give 1.0; drawing again
        // keeps the result in [0, 1).
        if (u < 1.0f)
            return u;
    }
}

// Halves the longer side of a half-open box, or the rows on a tie, until one pixel is left; the
// box must hold at least one. A 4 by 2 box takes three draws: columns, rows, columns.
std::pair<std::uint32_t, std::uint32_t> sampleSummedAreaTable(const FloatImage& table, std::uint32_t x0,
    std::uint32_t y0, std::uint32_t x1, std::uint32_t y1, std::mt19937& random)
{
    for (;;) {
        if (x1 - x0 == 1 && y1 - y0 == 1)
            return { x0, y0 };
        float first, second;
        const bool columns = x1 - x0 > y1 - y0;
        const std::uint32_t m = columns ? (x0 + x1) / 2 : (y0 + y1) / 2;
        if (columns) {
            first = table.boxSum(x0, y0, m, y1);
            second = table.boxSum(m, y0, x1, y1);
        } else {
            first = table.boxSum(x0, y0, x1, m);
            second = table.boxSum(x0, m, x1, y1);
        }
        // Takes the first half with probability first / (first + second). The comparison is
        // strict, so when both sums are 0 the second half is taken, and an all-black image ends at
        // its last pixel.
        const bool takeFirst = first > uniformDraw(random) * (first + second);
        if (columns)
            (takeFirst ? x1 : x0) = m;
        else
            (takeFirst ? y1 : y0) = m;
    }
}

void orderLightRays(std::vector<LightRay>& rays, std::uint32_t features)
{
    std::vector<std::pair<float, std::size_t>> scores(rays.size());
    if (features & CpuFeatureSse41)
        scoresSse41(rays, scores);
    else
        scoresScalar(rays, scores);
    std::sort(scores.begin(), scores.end());
    std::vector<LightRay> ordered;
    ordered.reserve(rays.size());
    // Reading backwards puts the highest score first and, on a tie, the higher index: scores 2, 5,
    // 2 give rays 1, 2, 0.
    for (auto it = scores.rbegin(); it != scores.rend(); ++it)
        ordered.push_back(rays[it->second]);
    rays.swap(ordered);
}

std::vector<LightRay> generateLightRays(const Image::Surface& environment, std::uint64_t count)
{
    std::vector<LightRay> rays;
    const std::unique_ptr<Surfaces::IGenericSampler> sampler = Surfaces::createNearestSampler(environment);
    // Without pixels the descent has nowhere to end.
    if (count == 0 || !sampler || !environment.hasData() || environment.width() <= 0 || environment.height() <= 0)
        return rays;
    const auto width = static_cast<std::uint32_t>(environment.width());
    const auto height = static_cast<std::uint32_t>(environment.height());

    FloatImage luminance;
    luminance.fromSampler(environment, *sampler, latitudeWeight);
    FloatImage table;
    luminance.summedAreaTable(table);
    // Gives up the pixel values, since only the table is needed from here.
    luminance.resize(0, 0);

    std::mt19937 random; // the default seed, 5489: the rays depend on the image and the count only
    std::vector<std::int32_t> rayOfPixel(std::size_t(width) * height, -1);
    rays.reserve(count);
    const float phiStep = kPi / static_cast<float>(width) * 2.0f;
    const float thetaStep = kPi / static_cast<float>(height);
    // A repeated pixel adds weight instead of a ray, so the cap of ten draws per wanted ray is
    // what ends the loop on small images: 2 pixels with a count of 100 give at most 2 rays after
    // 1000 draws, their weights adding up to 1000.
    for (std::uint64_t draw = 0; draw < 10 * count && rays.size() < count; ++draw) {
        const auto [x, y] = sampleSummedAreaTable(table, 0, 0, width, height, random);
        std::int32_t& index = rayOfPixel[std::size_t(y) * width + x];
        if (index >= 0) {
            rays[std::size_t(index)].weight += 1.0f;
            continue;
        }
        index = static_cast<std::int32_t>(rays.size());
        const float phi = (static_cast<float>(x) + 0.5f) * phiStep;
        const float theta = (static_cast<float>(y) + 0.5f) * thetaStep;
        const float sinTheta = sinOf(theta);
        rays.push_back(LightRay { cosOf(phi) * sinTheta, cosOf(theta), sinOf(phi) * sinTheta, 1.0f });
    }
    // Ordering waits for the end of the loop because rayOfPixel holds positions in the unsorted
    // list.
    orderLightRays(rays, Image::vectorFeatures());
    logDebugInfo(QStringLiteral("ShadowLightRays")) << "Finished generating light rays";
    return rays;
}

IrradianceMatrices computeIrradianceMatrices(const Image::Surface* environment)
{
    IrradianceMatrices result;
    if (!environment || !environment->hasData() || environment->width() <= 0 || environment->height() <= 0)
        return result;
    Image::Surface converted;
    const Image::Surface* source = environment;
    if (environment->format() != Image::RGBA32F) {
        if (!environment->convert(converted, Image::RGBA32F) || !converted.hasData())
            return result;
        source = &converted;
    }
    const auto width = static_cast<std::uint32_t>(source->width());
    const auto height = static_cast<std::uint32_t>(source->height());
    // A pixel's solid angle is sin(theta) * 2π² / (width * height); one π is left out here, so the
    // matrices give irradiance divided by π. A constant image of 1 sums to about 4 in A00, making
    // l00 about 1.128 and the last matrix entry about 1.
    const float w0 = 2.0f * kPi / static_cast<float>(width * height);

    // The angles accumulate by float additions from 0 (no half-pixel offset); their sines and cosines are taken
    // once per column and per row.
    std::vector<float> cosPhi(width), sinPhi(width);
    float phi = 0.0f;
    for (std::uint32_t x = 0; x < width; ++x, phi += 2.0f * kPi / static_cast<float>(width)) {
        cosPhi[x] = std::cos(phi);
        sinPhi[x] = std::sin(phi);
    }

    // Accumulators A00, A1-1, A10, A11, A2-2, A2-1, A21, A20, A22; four channels each.
    float a[9][4] = {};
    float theta = 0.0f;
    // Row 0 has theta 0 and therefore weight 0, so its pixels add nothing.
    for (std::uint32_t y = 0; y < height; ++y, theta += kPi / static_cast<float>(height)) {
        const float sinTheta = std::sin(theta);
        const float z = std::cos(theta);
        const float weight = sinTheta * w0;
        const float z20 = z * 3.0f * z - 1.0f;
        const auto* pixel = reinterpret_cast<const float*>(source->row(y));
        for (std::uint32_t x = 0; x < width; ++x, pixel += 4) {
            const float px = cosPhi[x] * sinTheta;
            const float py = sinPhi[x] * sinTheta;
            const float basis[9] = { 1.0f, py, z, px, px * py, py * z, px * z, z20, px * px - py * py };
            for (int c = 0; c < 4; ++c) {
                const float b = pixel[c] * weight;
                for (int k = 0; k < 9; ++k)
                    a[k][c] += basis[k] * b;
            }
        }
    }

    // Each matrix M is symmetric and is evaluated as n^T M n with n = (x, y, z, 1) for a unit
    // normal. c5 is a third of c3, which supplies the -1 of the 3z² - 1 term.
    constexpr float c1 = 0.429043f, c2 = 0.511664f, c3 = 0.743125f, c4 = 0.886227f, c5 = 0.2477083f;
    QMatrix4x4* matrices[3] = { &result.red, &result.green, &result.blue };
    for (int c = 0; c < 3; ++c) {
        // The basis functions' normalisation factors are applied once here, so the pixel loop
        // works with bare polynomials.
        const float l00 = 0.282095f * a[0][c];
        const float l1m1 = 0.488603f * a[1][c];
        const float l10 = 0.488603f * a[2][c];
        const float l11 = 0.488603f * a[3][c];
        const float l2m2 = 1.092548f * a[4][c];
        const float l2m1 = 1.092548f * a[5][c];
        const float l21 = 1.092548f * a[6][c];
        const float l20 = 0.315392f * a[7][c];
        const float l22 = 0.546274f * a[8][c];
        *matrices[c] = QMatrix4x4(c1 * l22, c1 * l2m2, c1 * l21, c2 * l11, //
            c1 * l2m2, -c1 * l22, c1 * l2m1, c2 * l1m1, //
            c1 * l21, c1 * l2m1, c3 * l20, c2 * l10, //
            c2 * l11, c2 * l1m1, c2 * l10, c4 * l00 - c5 * l20);
    }
    return result;
}

} // namespace Qvx
