#pragma once

// The smart material kind: what a data preset needs to read, write, version and fingerprint a saved layer
// folder (a DataLayersPreset whose "layerGroup" holds the folder with its whole sub-stack). Any content is
// accepted and nothing is prepared or published.
//
// Stateless: any thread may call it on data of its own (the crawler validates presets on its worker).

#include "data/src/IDataSerializer.h"
#include "data/src/Object.h"
#include "datapreset/src/DataPreset.h"

#include <QString>
#include <cstdint>
#include <iosfwd>

namespace Qvx {

class DataContext;

struct ResourceLayersPresetDef
{
    static QString memberName() { return QStringLiteral("layerGroup"); }
    static QString fileType() { return QStringLiteral("tlsm"); }
    // The layers-library serializer, data version 16.
    static const IDataSerializer& serializer();
    // The structural digest of the data: "Null object access is invalid." on a null handle, "Bad typed access :
    // invalid type" for another class.
    static uint64_t hash(const Object& root);
    static bool isValidData(const Object&, const Object&) { return true; }
    static void prepareData(Object&) { }
    static void collectMetaData(const Object&, const DataPresetInterface::MetaDataCallback&) { }

    // A new DataLayersPreset in `context` holding a copy of `layerGroup` with new uids; null on data errors.
    static Object createContent(DataContext& context, const Object& layerGroup);
    // The root in the layers-library binary form (data version 16).
    static void encodeRoot(std::ostream& out, const Object& root);
};

} // namespace Qvx
