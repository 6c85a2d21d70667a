#pragma once

// Runs a numpy script of tests/data on a JSON request and returns its answers, or an error text:
// decompose.py (numpy's polar split) on a list of cases {"m": 16 floats column-major, "f": 3 floats or null},
// transform2d.py (the 2D square placement) on a list of records {"t", "r", "s"}.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <string>
#include <variant>

namespace Qvx::GizmoTest {

inline QJsonArray toJson(const float* values, int count)
{
    QJsonArray array;
    for (int i = 0; i < count; ++i)
        array.append(double(values[i]));
    return array;
}

inline std::variant<QJsonArray, std::string> runNumpyScript(const char* script, const QJsonArray& request)
{
    QProcess python;
    python.start(
        QStringLiteral("/usr/bin/python3"), { QStringLiteral(LIMNEX_TEST_DATA_DIR "/") + QLatin1String(script) });
    if (!python.waitForStarted())
        return std::string("python3 did not start");
    python.write(QJsonDocument(request).toJson());
    python.closeWriteChannel();
    if (!python.waitForFinished(60000))
        return std::string(script) + " did not finish";
    if (python.exitCode() != 0)
        return python.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(python.readAllStandardOutput()).array();
}

inline std::variant<QJsonArray, std::string> numpyDecompose(const QJsonArray& request)
{
    return runNumpyScript("decompose.py", request);
}

} // namespace Qvx::GizmoTest
