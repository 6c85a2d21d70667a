/*
 * Fills surfaces with repeatable random samples, gathers their packed row bytes and runs python
 * for reference results. One generator feeds the samples in row order, so the same seed, size and
 * format give the same pixels whatever the pitch. The python helpers build on each other: the
 * interpreter is located, then a trial import run through the common process helper decides
 * whether numpy can be used.
 */
#include "TestImages.h"

#include "utils/src/Half.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <cmath>
#include <cstring>
#include <limits>

namespace ImageTest {

using namespace Qvx::Image;

namespace {

class Random
{
public:
    // Adding 1 gives seed 0 the state 1. From a state of 0 the shifts and xors in next would
    // return 0 forever.
    explicit Random(std::uint32_t seed)
        : x_(seed * 2654435761u + 1u)
    {
    }
    std::uint32_t next()
    {
        x_ ^= x_ << 13;
        x_ ^= x_ >> 17;
        x_ ^= x_ << 5;
        return x_;
    }

private:
    std::uint32_t x_;
};

float specialFloat(Random& r)
{
    // Chosen around the limits of a half: 65504 is its largest finite value, 65520 is where
    // rounding reaches infinity, and 1e-7 falls among the subnormals.
    static const float specials[] = { 0.0f, -0.0f, 1.0f, 0.5f, -1.0f, 1.5f, 70000.0f, 65520.0f, 65504.0f, 1e-7f,
        1.0f + 1.0f / 2048.0f, // half tie
        0.25f + 1.0f / 16384.0f, std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
        std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN() };
    // 16 of the 40 outcomes pick a special value, the other 24 a number from the range below.
    const std::uint32_t pick = r.next() % 40;
    if (pick < sizeof specials / sizeof specials[0])
        return specials[pick];
    // The shift leaves 24 bits, which a float holds exactly. Divided by 2^24 they give [0, 1),
    // stretched to about -0.2 to 1.2 so that both ends of the unit range are passed.
    return -0.2f + 1.4f * static_cast<float>(r.next() >> 8) / 16777216.0f;
}

} // namespace

Surface randomSurface(const SurfaceDescriptor& descriptor, std::uint32_t seed)
{
    Surface surface = Surface::allocate(descriptor, 64);
    Random r(seed);
    const int channels = channelCount(surface.format());
    // Counts samples without padding, so padding bytes are not filled.
    const std::size_t components = static_cast<std::size_t>(surface.width()) * channels;
    for (std::int32_t y = 0; y < surface.height(); ++y) {
        std::uint8_t* row = surface.row(y);
        for (std::size_t i = 0; i < components; ++i) {
            switch (componentType(surface.format())) {
            case LUM8:
                row[i] = static_cast<std::uint8_t>(r.next() >> 24);
                break;
            case LUM16: {
                static const std::uint16_t specials[] = { 0, 1, 2, 3, 255, 256, 32768, 65535 };
                // A third of the samples, 8 of 24, are the edge values. The rest take the upper 16
                // bits of a new draw.
                const std::uint32_t pick = r.next() % 24;
                const auto v = pick < 8 ? specials[pick] : static_cast<std::uint16_t>(r.next() >> 16);
                std::memcpy(row + 2 * i, &v, 2);
                break;
            }
            case LUM16F: {
                // Half of them any pattern (subnormals, NaN payloads), half around [0, 1].
                const std::uint16_t v
                    = (r.next() & 1) ? static_cast<std::uint16_t>(r.next() >> 16) : Qvx::floatToHalf(specialFloat(r));
                std::memcpy(row + 2 * i, &v, 2);
                break;
            }
            case LUM32F: {
                const float v = specialFloat(r);
                std::memcpy(row + 4 * i, &v, 4);
                break;
            }
            default:
                break;
            }
        }
    }
    return surface;
}

std::vector<std::uint8_t> rowBytes(const Surface& surface)
{
    std::vector<std::uint8_t> bytes;
    if (!surface.hasData())
        return bytes;
    // The size of the pixels in a row, not the pitch. Going through row(y) puts row 0 first even
    // when the rows are stored bottom-up.
    const auto size = static_cast<std::size_t>(surface.rowSize());
    for (std::int32_t y = 0; y < surface.height(); ++y)
        bytes.insert(bytes.end(), surface.row(y), surface.row(y) + size);
    return bytes;
}

QString pythonExecutable()
{
    if (QFile::exists(QStringLiteral("/usr/bin/python3")))
        return QStringLiteral("/usr/bin/python3");
    return QStandardPaths::findExecutable(QStringLiteral("python3"));
}

int runProgram(const QString& program, const QStringList& arguments, QString* errorOutput)
{
    QProcess process;
    // The reference scripts import each other; keep python from writing byte code into the source tree.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PYTHONDONTWRITEBYTECODE"), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // False when the program did not start as well as when it ran past 120 seconds. errorOutput is
    // left untouched in both cases.
    if (!process.waitForFinished(120000))
        return -1;
    if (errorOutput)
        *errorOutput = QString::fromLocal8Bit(process.readAllStandardError());
    // After a crash the exit code means nothing, so it is reported as -1 too.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

QString pythonWithNumpy(std::string* whyNot)
{
    const QString python = pythonExecutable();
    if (python.isEmpty()) {
        *whyNot = "no python3";
        return QString();
    }
    QString error;
    // whyNot is written without a null check, so callers must pass a string. The reason is empty
    // after the colon when python failed to start.
    if (runProgram(python, { QStringLiteral("-c"), QStringLiteral("import numpy") }, &error) != 0) {
        *whyNot = "no numpy: " + error.toStdString();
        return QString();
    }
    return python;
}

} // namespace ImageTest
