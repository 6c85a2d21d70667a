#pragma once

// Packages written by the material engine's authoring tool for the tests of the modules that read them: the graph
// file text goes beside the package, the tool writes the package, 7-Zip tests it and xmllint reads its
// description. A test passes the tool's path (the target file of `tvar-author`).
#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace TavrelEngine::test {

// Empty when the program ran and exited 0; else what went wrong, with its error output. `out` receives its
// standard output.
inline QString runTool(const QString& program, const QStringList& arguments, QByteArray* out = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000))
        return program + QStringLiteral(" did not finish");
    if (out)
        *out = process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return program + QStringLiteral(": ") + QString::fromUtf8(process.readAllStandardError());
    return QString();
}

// Writes `graphText` to `folder`/`name`.tvg and the package `folder`/`name`.tvar from it, checked as above; empty
// on success, else the first failure.
inline QString authorPackage(
    const QString& tool, const QString& folder, const QString& name, const QByteArray& graphText)
{
    const QString graph = folder + QLatin1Char('/') + name + QStringLiteral(".tvg");
    const QString package = folder + QLatin1Char('/') + name + QStringLiteral(".tvar");
    QFile text(graph);
    if (!text.open(QIODevice::WriteOnly) || text.write(graphText) != graphText.size())
        return QStringLiteral("cannot write ") + graph;
    text.close();
    QString failure = runTool(tool, { graph, package });
    if (failure.isEmpty())
        failure = runTool(QStringLiteral("7z"), { QStringLiteral("t"), package });
    QByteArray description;
    if (failure.isEmpty())
        failure = runTool(QStringLiteral("7z"),
            { QStringLiteral("e"), QStringLiteral("-so"), package, QStringLiteral("assemblies/content/*.xml"),
                QStringLiteral("-r") },
            &description);
    if (!failure.isEmpty())
        return failure;
    const QString xml = folder + QLatin1Char('/') + name + QStringLiteral(".xml");
    QFile copy(xml);
    if (!copy.open(QIODevice::WriteOnly) || copy.write(description) != description.size())
        return QStringLiteral("cannot write ") + xml;
    copy.close();
    return runTool(QStringLiteral("xmllint"), { QStringLiteral("--noout"), xml });
}

} // namespace TavrelEngine::test
