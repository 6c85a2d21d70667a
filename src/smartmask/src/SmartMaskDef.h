#pragma once

// The smart mask kind: what a data preset needs to read, write, version and fingerprint a saved mask (a
// DataSmartMask whose "actionsStack" holds the mask actions of one layer). Any content is accepted and nothing
// is prepared or published.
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

struct SmartMaskDef
{
    static QString memberName() { return QStringLiteral("actionsStack"); }
    static QString fileType() { return QStringLiteral("tlmsk"); }
    // The smart-mask serializer, data version 16.
    static const IDataSerializer& serializer();
    // The structural digest of the data: "Null object access is invalid." on a null handle, "Bad typed access :
    // invalid type" for another class.
    static uint64_t hash(const Object& root);
    static bool isValidData(const Object&, const Object&) { return true; }
    static void prepareData(Object&) { }
    static void collectMetaData(const Object&, const DataPresetInterface::MetaDataCallback&) { }

    // A new DataSmartMask in `context` holding a copy of `actionsStack` with new uids; null on data errors.
    static Object createContent(DataContext& context, const Object& actionsStack);
    // The root in the smart-mask binary form (data version 16).
    static void encodeRoot(std::ostream& out, const Object& root);
};

} // namespace Qvx
