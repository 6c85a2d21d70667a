/*
 * Answers which graphs a package holds by opening it for this one question and listing each
 * graph's label and name. No value means that the URL or the package could not be used; an empty
 * list means a valid package that gave no graphs.
 */
#include "resources/src/TavrelPackageLookup.h"

#include "archive/src/AbstractArchive.h"
#include "resources/src/ArchiveUrl.h"
#include "resources/src/ResourceTavrel.h"
#include "resources/src/ResourceTavrelPackage.h"
#include "resources/src/ResourceUrl.h"

namespace Qvx {

std::optional<std::vector<PaintDataMigration::ProceduralGraphInfo>> TavrelPackageLookup::packageGraphs(
    const QUrl& url, const QString& packageName, const QByteArray& version)
{
    const ArchiveUrl located(ResourceUrl(url, nullptr), nullptr);
    if (!located.isValid())
        return std::nullopt;
    const QUrl fileUrl = located.archive->absoluteUrl(located.url);
    // Not handed to an owner: nobody else may find it, and it goes when the question is answered.
    auto package = std::make_unique<ResourceTavrelPackage>(packageName, fileUrl, nullptr, version);
    if (!package->isValid())
        return std::nullopt;
    std::vector<PaintDataMigration::ProceduralGraphInfo> graphs;
    for (const LockedRef<ResourceTavrel>& graph : package->graphs()) {
        // A reference can be empty; such a graph is left out of the answer.
        if (graph)
            graphs.push_back({ graph->label(), graph->name() });
    }
    return graphs;
}

void installTavrelPackageLookup()
{
    // A lookup already set is kept, so calling this again changes nothing.
    if (!PaintDataMigration::proceduralPackageLookup())
        PaintDataMigration::setProceduralPackageLookup(std::make_shared<TavrelPackageLookup>());
}

} // namespace Qvx
