#pragma once

// Runs one of the reference scripts beside these tests with the system Python, which carries networkx.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>

namespace GraphTest {

constexpr const char* systemPython = "/usr/bin/python3";

inline bool oracleAvailable()
{
    return QFile::exists(systemPython) && QProcess::execute(systemPython, { "-c", "import networkx" }) == 0;
}

// The script's JSON answer to `input`; null with a test failure when the script fails.
inline nlohmann::json runOracle(const char* script, const nlohmann::json& input)
{
    QProcess process;
    process.start(systemPython, { QString(LIMNEX_SOURCE_DIR) + "/src/paintdata/tests/graph/" + script });
    const std::string text = input.dump();
    process.write(text.data(), static_cast<qint64>(text.size()));
    process.closeWriteChannel();
    if (!process.waitForFinished(120000) || process.exitCode() != 0) {
        ADD_FAILURE() << script << ": " << process.readAllStandardError().toStdString();
        return nullptr;
    }
    return nlohmann::json::parse(process.readAllStandardOutput().toStdString());
}

} // namespace GraphTest
