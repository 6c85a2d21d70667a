#pragma once

// Expected colours evaluated by numpy: `prelude` defines the colours and blends and a `show(cases)` that prints
// one line of four 0..255 values per case; `cases` is the Python list handed to it.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace Qvx::PaintEngine::Test {

inline std::vector<std::array<int, 4>> numpyColours(const char* prelude, const char* cases)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral("-c"),
            QString::fromUtf8(prelude) + QStringLiteral("show(%1)\n").arg(QString::fromUtf8(cases)) });
    python.waitForFinished(30000);
    std::vector<std::array<int, 4>> out;
    for (const QString& line : QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        const QStringList v = line.split(' ');
        if (v.size() == 4)
            out.push_back({ v[0].toInt(), v[1].toInt(), v[2].toInt(), v[3].toInt() });
    }
    return out;
}

} // namespace Qvx::PaintEngine::Test
