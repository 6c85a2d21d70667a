#include "gpgpu/src/Histogram.h"

#include "GpGpuFixture.h"
#include "log/src/LogManager.h"

#include <QMutex>
#include <QRegularExpression>
#include <QSharedPointer>
#include <cmath>
#include <random>

namespace Qvx::GpGpu {
namespace {

// The bins as a CPU computes them, in double precision: the test values keep away from bin edges unless
// the edge is exact in float too.
HistogramResult reference(const std::vector<float>& pixels, uint32_t components, size_t bins, float lower, float upper)
{
    HistogramResult r;
    r.channelCounts.assign(bins, { 0, 0, 0 });
    r.meanCounts.assign(bins, 0);
    const uint32_t colours = components % 2 == 0 ? components - 1 : components;
    const auto bin = [&](double v) { return std::floor((v - lower) * double(bins - 1) / (upper - lower) + 0.5); };
    for (size_t p = 0; p < pixels.size() / components; ++p) {
        const float* v = &pixels[p * components];
        if (components % 2 == 0 && v[components - 1] < 0.00001f)
            continue;
        double sum = 0;
        for (uint32_t c = 0; c < colours; ++c) {
            sum += v[c];
            const double k = bin(v[c]);
            if (k >= 0 && k < double(bins))
                r.channelCounts[size_t(k)][c] += 1;
        }
        const double k = bin(sum / colours);
        if (k >= 0 && k < double(bins))
            r.meanCounts[size_t(k)] += 1;
    }
    return r;
}

void expectEqualCounts(const HistogramResult& actual, const HistogramResult& expected)
{
    ASSERT_EQ(actual.channelCounts.size(), expected.channelCounts.size());
    ASSERT_EQ(actual.meanCounts.size(), expected.meanCounts.size());
    for (size_t k = 0; k < expected.meanCounts.size(); ++k) {
        EXPECT_EQ(actual.channelCounts[k], expected.channelCounts[k]) << "bin " << k;
        EXPECT_EQ(actual.meanCounts[k], expected.meanCounts[k]) << "bin " << k;
    }
}

// Values near the centre of a random bin of 256 over [0, 1], so that means of three stay clear of edges too.
std::vector<float> binCentred(size_t count, uint32_t components, float alphaZeroShare, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> bin(0, 255);
    std::uniform_real_distribution<float> jitter(-0.1f, 0.1f);
    std::uniform_real_distribution<float> unit(0.f, 1.f);
    std::vector<float> pixels(count * components);
    for (size_t p = 0; p < count; ++p)
        for (uint32_t c = 0; c < components; ++c) {
            const bool alpha = components % 2 == 0 && c == components - 1;
            pixels[p * components + c]
                = alpha ? (unit(random) < alphaZeroShare ? 0.f : 1.f) : (float(bin(random)) + jitter(random)) / 255.f;
        }
    return pixels;
}

TEST_F(GpGpuTest, HistogramEqualsTheCpuCount)
{
    struct Case
    {
        const char* name;
        GLenum format;
        uint32_t components;
        uint32_t width;
        uint32_t height;
        float alphaZeroShare;
    };
    const Case cases[] = {
        { "rgba, some transparent", GL_RGBA32F, 4, 37, 23, 0.3f },
        { "rgba, all transparent", GL_RGBA32F, 4, 8, 8, 1.0f },
        { "grey", GL_R32F, 1, 31, 17, 0.f },
        { "grey with alpha", GL_RG32F, 2, 5, 61, 0.5f },
        // More texels than one draw of the index buffer: two batches, the second short.
        { "two batches", GL_RGBA32F, 4, 1100, 1000, 0.1f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<float> pixels = binCentred(size_t(c.width) * c.height, c.components, c.alphaZeroShare, 7);
        const auto source = texture(c.width, c.height, c.format, pixels.data());
        HistogramResult result;
        histogram(*context, source.id(), source.desc(), result, 256, { 0.f, 1.f });
        EXPECT_EQ(result.minValue, 0.f);
        EXPECT_EQ(result.maxValue, 1.f);
        expectEqualCounts(result, reference(pixels, c.components, 256, 0.f, 1.f));
        if (c.components == 1) { // a grey source counts the same into its component and its mean
            for (size_t k = 0; k < 256; ++k)
                EXPECT_EQ(result.channelCounts[k][0], result.meanCounts[k]);
        }
        if (c.alphaZeroShare == 1.f) {
            for (size_t k = 0; k < 256; ++k)
                EXPECT_EQ(result.meanCounts[k], 0.f);
        }
    }
}

TEST_F(GpGpuTest, HistogramBinEdges)
{
    // Bins of width 1 centred on 0..4 over [0, 4]: exact in float.
    const float values[] = {
        1.5f, // halfway: the upper bin, 2
        4.0f, // the upper end: the last bin
        -0.5f, // lower - half a bin: rounds up into bin 0
        -0.5001f, // below it: not counted
        4.5f, // beyond the last bin: not counted
        0.49f, // bin 0
        2.51f, // bin 3
    };
    const auto source = texture(7, 1, GL_R32F, values);
    HistogramResult result;
    histogram(*context, source.id(), source.desc(), result, 5, { 0.f, 4.f });
    const float expected[] = { 2, 0, 1, 1, 1 };
    for (size_t k = 0; k < 5; ++k) {
        EXPECT_EQ(result.channelCounts[k][0], expected[k]) << k;
        EXPECT_EQ(result.channelCounts[k][1], 0.f);
        EXPECT_EQ(result.channelCounts[k][2], 0.f);
        EXPECT_EQ(result.meanCounts[k], expected[k]) << k;
    }
}

TEST_F(GpGpuTest, HistogramOfMoreTexelsThanAFloatCounts)
{
    // 4097 x 4097 texels: indices above 2^24 cannot be held by a float; every texel must still be read once.
    const uint32_t side = 4097;
    std::vector<float> pixels(size_t(side) * side);
    double expected[4] = { 0, 0, 0, 0 };
    for (uint32_t y = 0; y < side; ++y)
        for (uint32_t x = 0; x < side; ++x) {
            const uint32_t k = (x * 7 + y * 3) % 4;
            pixels[size_t(y) * side + x] = float(k) / 3.f;
            expected[k] += 1;
        }
    const auto source = texture(side, side, GL_R32F, pixels.data());
    HistogramResult result;
    histogram(*context, source.id(), source.desc(), result, 4, { 0.f, 1.f });
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(double(result.channelCounts[k][0]), expected[k]) << k;
        EXPECT_EQ(double(result.meanCounts[k]), expected[k]) << k;
    }
}

TEST_F(GpGpuTest, HistogramOfSurfaces)
{
    // Blue-first bytes count in red-first order.
    const uint8_t bgra[] = { 0, 0, 255, 255, 255, 0, 0, 255, 0, 255, 0, 0 };
    const Image::Surface surface = Image::Surface::wrap(const_cast<uint8_t*>(bgra), { 3, 1, Image::BGRA8 });
    HistogramResult result;
    histogram(*context, surface, result, 2, { 0.f, 1.f });
    // Texel 2 is transparent; texel 0 is red, texel 1 blue.
    EXPECT_EQ(result.channelCounts[1], (std::array<float, 3> { 1, 0, 1 }));
    EXPECT_EQ(result.channelCounts[0], (std::array<float, 3> { 1, 2, 1 }));
    EXPECT_EQ(result.meanCounts[0], 2.f);

    // Grey bytes: every byte value its own bin.
    std::vector<uint8_t> grey(33 * 9);
    std::vector<float> expected(256, 0.f);
    for (size_t i = 0; i < grey.size(); ++i) {
        grey[i] = uint8_t((i * 37) % 256);
        expected[grey[i]] += 1;
    }
    const Image::Surface lum = Image::Surface::wrap(grey.data(), { 33, 9, Image::LUM8 });
    histogram(*context, lum, result, 256, { 0.f, 1.f });
    EXPECT_EQ(result.meanCounts, expected);
}

TEST_F(GpGpuTest, HistogramRefusesAnEmptyRange)
{
    const float value = 0.5f;
    const auto source = texture(1, 1, GL_R32F, &value);
    for (const auto& [bins, range] :
        { std::pair<size_t, std::pair<float, float>> { 1, { 0.f, 1.f } }, { 8, { 1.f, 1.f } }, { 8, { 2.f, 1.f } } }) {
        HistogramResult result;
        histogram(*context, source.id(), source.desc(), result, bins, range);
        ASSERT_EQ(result.meanCounts.size(), bins);
        for (size_t k = 0; k < bins; ++k)
            EXPECT_EQ(result.meanCounts[k], 0.f);
    }
}

class ProfileLines : public ILogDelegate
{
public:
    void log(LogSeverity, const LogChannel&, const QString& message) override
    {
        QMutexLocker locker(&mutex);
        if (message.contains("[GPGPU]"))
            lines << message;
    }
    QMutex mutex;
    QStringList lines;
};

TEST_F(GpGpuTest, ProfilingLogsEachPass)
{
    const QtMessageHandler previous = qInstallMessageHandler(&LogManager_::messageHandler);
    LogManager_::instance()->stopBuffering();
    auto lines = QSharedPointer<ProfileLines>::create();
    LogManager_::instance()->addDelegate(lines);

    const float value = 0.5f;
    const auto source = texture(1, 1, GL_R32F, &value);
    HistogramResult result;
    histogram(*context, source.id(), source.desc(), result, 4, { 0.f, 1.f });
    EXPECT_TRUE(lines->lines.isEmpty());

    const auto profiled = createContext(*data, true);
    histogram(*profiled, source.id(), source.desc(), result, 4, { 0.f, 1.f });
    LogManager_::instance()->removeDelegate(lines);
    qInstallMessageHandler(previous);
    ASSERT_EQ(lines->lines.size(), 1);
    EXPECT_TRUE(lines->lines[0].contains(
        QRegularExpression("^\"\\[DBG INFO\\]\\[GPGPU\\]\" \"histogram\\(1x1\\)\"  took  [0-9.e-]+  ms$")))
        << lines->lines[0].toStdString();
}

} // namespace
} // namespace Qvx::GpGpu
