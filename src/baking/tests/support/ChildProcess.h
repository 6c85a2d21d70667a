#pragma once

#include <QString>

namespace Qvx::test {

// Runs one test of this program in a child process whose Mesa offers OpenGL 3.0 only, with the environment
// variable `flag` set to 1; returns its standard output and fails the calling test unless the child exits 0.
QString runUnderOpenGl30(const QString& testName, const QString& flag);

} // namespace Qvx::test
