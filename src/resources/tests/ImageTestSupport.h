#pragma once

#include "image/src/Surface.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <random>

namespace Qvx::ResourcesTest {

// A packed surface of `format` filled with seeded noise (or one repeated byte when `flat`).
inline Image::Surface patternSurface(Image::PixelFormat format, int width, int height, bool flat, uint32_t seed = 7)
{
    Image::Surface surface = Image::Surface::allocate(Image::SurfaceDescriptor(width, height, format), 64);
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = surface.row(y);
        for (int64_t x = 0; x < surface.rowSize(); ++x)
            row[x] = flat ? uint8_t(0x5A) : uint8_t(random());
    }
    return surface;
}

inline bool samePixels(const Image::Surface& a, const Image::Surface& b)
{
    if (a.width() != b.width() || a.height() != b.height() || a.format() != b.format() || a.rowSize() != b.rowSize())
        return false;
    for (int y = 0; y < a.height(); ++y) {
        if (std::memcmp(a.row(y), b.row(y), size_t(a.rowSize())) != 0)
            return false;
    }
    return true;
}

// Writes `bytes` to the file at `path`; its file URL.
inline QUrl writeTestFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
    return QUrl::fromLocalFile(file.fileName());
}

// Runs a tool we did not write; its standard output.
inline QString runTool(const QString& program, const QStringList& arguments, int* exitCode = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
    if (exitCode)
        *exitCode = process.exitCode();
    return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
}

} // namespace Qvx::ResourcesTest
