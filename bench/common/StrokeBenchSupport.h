#pragma once
// What the stroke benchmarks of the editor and of the application share: their mesh, file writes and waits.

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QTextStream>
#include <cmath>
#include <functional>

namespace Qvx::benchsupport {

// 100 rings of 101 quads, triangles at the poles: 20,000 triangles, wound counter-clockwise as the normals point.
inline QByteArray sphereObj()
{
    constexpr double pi = 3.14159265358979323846;
    constexpr int rings = 100;
    constexpr int segments = 101;
    QByteArray text;
    QTextStream out(&text);
    out << "mtllib sphere.mtl\n";
    for (int r = 0; r <= rings; ++r) {
        const double theta = pi * r / rings;
        for (int s = 0; s <= segments; ++s) {
            const double phi = 2 * pi * s / segments;
            const double x = std::sin(theta) * std::cos(phi), y = std::cos(theta), z = std::sin(theta) * std::sin(phi);
            out << "v " << x << ' ' << y << ' ' << z << "\nvn " << x << ' ' << y << ' ' << z << "\nvt "
                << double(s) / segments << ' ' << 1.0 - double(r) / rings << '\n';
        }
    }
    out << "usemtl Sphere\n";
    const auto corner = [](int r, int s) { return QStringLiteral("%1/%1/%1").arg(r * (segments + 1) + s + 1); };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            if (r != 0)
                out << "f " << corner(r, s) << ' ' << corner(r, s + 1) << ' ' << corner(r + 1, s) << '\n';
            if (r != rings - 1)
                out << "f " << corner(r + 1, s) << ' ' << corner(r, s + 1) << ' ' << corner(r + 1, s + 1) << '\n';
        }
    out.flush();
    return text;
}

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Runs the event loop until `condition` holds or `timeoutMs` has passed; whether it holds.
inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    return condition();
}

} // namespace Qvx::benchsupport
