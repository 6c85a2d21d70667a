#pragma once

#include "data/src/IDataSerializer.h"
#include "data/src/Object.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>

namespace Qvx {

class AbstractArchive;
class DataContext;

// The entries of a preset archive. The main entry holds the oldest data an archive keeps; the two alternates
// hold data lifted to newer versions beside it, so that older and newer programs each read the newest data
// they can decode. An entry is never deleted, only cleared to zero bytes, which readers skip.
namespace PresetEntries {
inline const QString mainData = QStringLiteral("preset.bin");
inline const QString firstAlternate = QStringLiteral("preset_1.bin");
inline const QString secondAlternate = QStringLiteral("preset_2.bin");
inline const QString resourcesToc = QStringLiteral("resources.toc");
inline const QString resourcesFolder = QStringLiteral("resources/");
} // namespace PresetEntries

// Which data one archive holds for a preset: its hash, the data version found there (or written), and
// whether it was lifted from an older version when read.
struct PresetWriteRecord
{
    uint64_t hash = 0;
    uint64_t storedVersion = 0;
    bool updated = false;

    friend bool operator==(const PresetWriteRecord& a, const PresetWriteRecord& b)
    {
        return a.hash == b.hash && a.storedVersion == b.storedVersion && a.updated == b.updated;
    }
};

// Kept by each preset from the validation of its data: what its archives hold, by archive root URL (the full
// string form, UTF-8), so that unchanged data is not encoded again.
struct PresetWriteCache
{
    uint64_t currentVersion = 0;
    QHash<QByteArray, PresetWriteRecord> records;

    static QByteArray keyOf(const AbstractArchive& archive);
};

struct PresetReadResult
{
    bool found = false;
    std::unique_ptr<DataContext> context;
    bool updated = false;
    int64_t size = 0;
};

// The stored data version of the stream; leaves the stream at its start. Throws on a bad header.
using PresetVersionReader = std::function<uint64_t(std::istream& in)>;
// Decodes and migrates; throws on data it cannot read.
using PresetReader = std::function<std::optional<IDataSerializer::ReadData>(std::istream& in)>;
using PresetWriter = std::function<void(std::ostream& out, const Object& object)>;
using PresetHash = std::function<uint64_t(const Object& object)>;

// Reads the newest data entry that decodes ("preset_2.bin", "preset_1.bin", then "preset.bin"); the stored
// version is that of the first entry whose header reads, even when its data does not. Empties the cache and
// leaves one record, the archive's.
PresetReadResult readPresetData(PresetWriteCache& cache, const AbstractArchive& archive,
    const PresetVersionReader& versionReader, const PresetReader& reader, const PresetHash& hash);

// Writes `root` to `target`: encoded into "preset.bin" (the alternates cleared) when it changed since
// `source` (may be null) was read or written, into an alternate when unchanged data was lifted from an older
// version, copied byte for byte when unchanged data moves to another archive, not at all when nothing
// changed. False when the data could not be stored, also when an alternate that would shadow it could not
// be cleared. Exceptions of the writer pass through.
bool writePresetData(PresetWriteCache& cache, const Object& root, const AbstractArchive* source,
    const AbstractArchive& target, const PresetWriter& writer, const PresetHash& hash);

// False when the entry cannot be opened for writing. Exceptions of the writer pass through.
bool writePresetEntry(
    const AbstractArchive& archive, const QString& entry, const Object& object, const PresetWriter& writer);
// A source entry that does not open leaves a target of that name empty, and a missing target missing.
bool copyArchiveEntry(const AbstractArchive& source, const QString& sourceEntry, const AbstractArchive& target,
    const QString& targetEntry);
// Leaves zero bytes in an existing entry; true for an entry that does not exist.
bool clearArchiveEntry(const AbstractArchive& archive, const QString& entry);

} // namespace Qvx
