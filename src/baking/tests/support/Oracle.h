#pragma once

#include <QJsonArray>
#include <QString>

namespace Qvx::test {

// Writes the cases as JSON and runs tests/data/<script> on them with the system's python3 (numpy); fails the
// test unless it exits 0 and reports every case without a mismatch.
void expectOracleAgrees(const QString& script, const QJsonArray& cases);

} // namespace Qvx::test
