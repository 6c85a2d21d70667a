#pragma once

#include "resources/src/ResourceMetaData.h"

#include <QSet>
#include <QString>
#include <functional>
#include <memory>

namespace TavrelAir {
class GraphDesc;
class PackageDesc;
} // namespace TavrelAir

namespace Qvx {

namespace ResourceLogChannels {
inline const QString kTavrelResource = QStringLiteral("TavrelResource");
} // namespace ResourceLogChannels

// The meta data of a procedural package and of its graphs live in the package's one store: the package's own
// entries, the list of its graphs, and per graph its entries under "graph-id-<package>/<graph>-<key>".
namespace TavrelMetaDataKeys {
// QStringList: the identifiers of the graphs that have an image output, in description order, each once.
const ResourceMetaData::Key& graphIdList();
// QString: a graph's label.
const ResourceMetaData::Key& guiName();
} // namespace TavrelMetaDataKeys

// The store's name of the entry `key` of the graph named `graphName` (package name, "/", identifier).
QString tavrelGraphEntryName(const QString& graphName, const QString& key);
// A graph's identifier: its package URL without the "pkg://" scheme prefix.
QString tavrelGraphIdentifier(const TavrelAir::GraphDesc& graph);

// What a package's side file needs when it is read: the graph list, GUI names, keywords and categories
// worked out from the package description when they are missing or were written for another version of the
// file, entries of the older label-based naming moved to identifiers, and the graphs' copies of the
// program-wide unversioned keys marked unversioned. `readXml` gives the description of the file (XML only,
// null on failure); it is called at most once, and not at all when everything stored is current. The
// arguments are those of the store's upgrade step. Runs under the store's write lock; locks nothing itself.
// `fileText` names the file in warnings.
void upgradeTavrelPackageMetaData(const QString& packageName, const QString& fileText,
    const std::function<std::unique_ptr<TavrelAir::PackageDesc>()>& readXml, ResourceMetaData::VersionedMap& output,
    QSet<QString>& unversioned, const ResourceMetaData::VersionedMap& input, const QSet<QString>& registeredUnversioned,
    bool sameVersion);

} // namespace Qvx
