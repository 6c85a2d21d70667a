#pragma once

// How the paint-data migration learns the graphs of a compiled procedural-material package: the resource model
// installs a lookup at start-up; tests install their own. Without one, graph URLs are left as stored.

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>
#include <vector>

namespace Qvx {
namespace PaintDataMigration {

struct ProceduralGraphInfo
{
    QString label; // what the user sees
    QString name; // the graph's resource name inside the package
};

class IProceduralPackageLookup
{
public:
    virtual ~IProceduralPackageLookup() = default;

    // The graphs of the package `packageName` at `version`, in the package's order, from the archive that holds
    // the resource URL `url`. Nothing when no archive holds the URL or the package cannot be read. May be
    // called from several threads at once.
    virtual std::optional<std::vector<ProceduralGraphInfo>> packageGraphs(
        const QUrl& url, const QString& packageName, const QByteArray& version)
        = 0;
};

// The lookup used by every migration from now on; null removes it.
void setProceduralPackageLookup(std::shared_ptr<IProceduralPackageLookup> lookup);
std::shared_ptr<IProceduralPackageLookup> proceduralPackageLookup();

// Rewrites one stored graph URL of the form "<prefix><package>/<label>?version=<version>.tvar" to name the
// graph by its resource name; the prefix is "resource://<context>/" or "/". Answers the new text, or nothing
// when the text is not such a URL or the graph cannot be found. Results are remembered for the process.
std::optional<QString> rewriteProceduralGraphUrl(const QString& text);

// Forgets what the packages opened so far told, so that the next rewrites open them again: for a session that
// starts over (and tests that must not see an earlier run's packages).
void forgetProceduralGraphLabels();

} // namespace PaintDataMigration
} // namespace Qvx
