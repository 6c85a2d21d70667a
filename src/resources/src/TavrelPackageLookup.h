#pragma once

#include "paintdata/src/ProceduralPackageLookup.h"

namespace Qvx {

// The paint-data migration's view of procedural packages: the graphs of the package stored as the version
// data of a graph URL, read through a package resource that lives only for the question (and is never
// registered). Any thread may ask; each question makes its own resource.
class TavrelPackageLookup : public PaintDataMigration::IProceduralPackageLookup
{
public:
    std::optional<std::vector<PaintDataMigration::ProceduralGraphInfo>> packageGraphs(
        const QUrl& url, const QString& packageName, const QByteArray& version) override;
};

// Installs the lookup for the migrations unless one is installed already (tests install their own).
void installTavrelPackageLookup();

} // namespace Qvx
