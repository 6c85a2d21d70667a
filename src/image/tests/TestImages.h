#pragma once

// Small helpers shared by the image tests: seeded random surfaces and running the system python.

#include "image/src/Surface.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <string>
#include <vector>

namespace ImageTest {

// A surface of the given descriptor (pitch 0: tight) with seeded random components, for float and half formats
// mixed with the values that matter to the rules (0, 1, 0.5, negatives, above 1, infinities, NaN, ties).
Qvx::Image::Surface randomSurface(const Qvx::Image::SurfaceDescriptor& descriptor, std::uint32_t seed);

// The bytes of the rows, without padding.
std::vector<std::uint8_t> rowBytes(const Qvx::Image::Surface& surface);

// The interpreter of the distribution (which carries numpy), else python3 from PATH; empty when there is none.
QString pythonExecutable();
// Runs a program, returning its exit code (-1 when it did not run) and its error output.
int runProgram(const QString& program, const QStringList& arguments, QString* errorOutput = nullptr);
// The interpreter when it can import numpy; else empty, with the reason in `whyNot`.
QString pythonWithNumpy(std::string* whyNot);

} // namespace ImageTest
