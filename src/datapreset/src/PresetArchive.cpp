/*
 * Reads and writes the data entries of a preset archive, with a cache of content hashes that lets
 * a save skip encoding. A read tries the entries from newest to oldest and leaves one record in
 * the cache. A later write looks up the record of its source archive and then encodes afresh,
 * copies bytes, adds an alternate or does nothing. Entries are opened through a guard whose
 * explicit close tells whether the bytes were stored.
 */
#include "datapreset/src/PresetArchive.h"

#include "archive/src/AbstractArchive.h"
#include "data/src/DataContext.h"
#include "data/src/StreamDevice.h"
#include "log/src/LogChannels.h"
#include "log/src/LogManager.h"

#include <QIODevice>
#include <algorithm>
#include <exception>

namespace Qvx {

namespace {

using Stream::QIODeviceStream;
using Stream::details::QIODevice_Device;

QUrl entryUrl(const QString& entry)
{
    return QUrl(entry);
}

// An opened entry handed back to its archive when it goes; `stored` answers whether the bytes were kept.
class OpenEntry
{
public:
    OpenEntry(const AbstractArchive& archive, const QString& entry, QIODevice::OpenMode mode)
        : archive_(archive)
        , device_(archive.open(entryUrl(entry), mode))
    {
    }
    OpenEntry(const OpenEntry&) = delete;
    OpenEntry& operator=(const OpenEntry&) = delete;
    ~OpenEntry() { close(); }

    QIODevice* device() const { return device_; }
    // Hands the device back at most once: the pointer is nulled as it is passed on, so the
    // destructor does nothing after an explicit call. A second call, or one after a failed open,
    // returns false.
    bool close()
    {
        if (!device_)
            return false;
        return archive_.close(std::exchange(device_, nullptr));
    }

private:
    const AbstractArchive& archive_;
    QIODevice* device_;
};

} // namespace

QByteArray PresetWriteCache::keyOf(const AbstractArchive& archive)
{
    return archive.url().toString().toUtf8();
}

bool clearArchiveEntry(const AbstractArchive& archive, const QString& entry)
{
    if (!archive.exists(entryUrl(entry)))
        return true;
    OpenEntry cleared(archive, entry, QIODevice::WriteOnly);
    return cleared.device() && cleared.close();
}

bool copyArchiveEntry(const AbstractArchive& source, const QString& sourceEntry, const AbstractArchive& target,
    const QString& targetEntry)
{
    OpenEntry from(source, sourceEntry, QIODevice::ReadOnly);
    // Tested before the target is opened for writing, since that open alone would empty an
    // existing entry or create an absent one.
    if (!from.device() && !target.exists(entryUrl(targetEntry)))
        return false;
    OpenEntry to(target, targetEntry, QIODevice::WriteOnly);
    if (!from.device() || !to.device())
        return false;
    const QByteArray bytes = from.device()->readAll();
    if (to.device()->write(bytes) != bytes.size())
        return false;
    return to.close();
}

bool writePresetEntry(
    const AbstractArchive& archive, const QString& entry, const Object& object, const PresetWriter& writer)
{
    OpenEntry opened(archive, entry, QIODevice::WriteOnly);
    if (!opened.device())
        return false;
    {
        // The stream has a block of its own so that it is gone before the device under it is
        // closed. Flushing first makes a failed write show in the stream state.
        QIODeviceStream stream { QIODevice_Device(opened.device()) };
        writer(stream, object);
        stream.flush();
        if (!stream)
            return false;
    }
    return opened.close();
}

PresetReadResult readPresetData(PresetWriteCache& cache, const AbstractArchive& archive,
    const PresetVersionReader& versionReader, const PresetReader& reader, const PresetHash& hash)
{
    cache.records.clear();
    PresetReadResult result;
    std::optional<uint64_t> storedVersion;
    for (const QString& entry :
        { PresetEntries::secondAlternate, PresetEntries::firstAlternate, PresetEntries::mainData }) {
        OpenEntry opened(archive, entry, QIODevice::ReadOnly);
        if (!opened.device())
            continue;
        // A cleared entry holds nothing to read.
        if (opened.device()->size() == 0)
            continue;
        try {
            QIODeviceStream stream { QIODevice_Device(opened.device()) };
            const uint64_t version = versionReader(stream);
            // Kept from the first readable header even if that entry then fails to decode. With
            // version 5 in preset_2.bin and usable version 3 data in preset_1.bin, the record says
            // 5. A save by a program at version 4 then finds 5 < 4 false and leaves preset_2.bin
            // alone.
            if (!storedVersion)
                storedVersion = version;
            std::optional<IDataSerializer::ReadData> read = reader(stream);
            if (!read || !read->context || read->context->root().isNull())
                continue;
            result.found = true;
            result.context = std::move(read->context);
            result.updated = read->updated;
            result.size = opened.device()->size();
            break;
        } catch (const std::exception& error) {
            // Too recent, damaged or not ours: the next entry may still read. The reason is told all the same.
            logDebugError(LogChannels::dataPreset()) << entry << error.what();
            continue;
        }
    }
    if (!result.found)
        return result;
    cache.records.insert(
        PresetWriteCache::keyOf(archive), { hash(result.context->root()), storedVersion.value_or(0), result.updated });
    return result;
}

bool writePresetData(PresetWriteCache& cache, const Object& root, const AbstractArchive* source,
    const AbstractArchive& target, const PresetWriter& writer, const PresetHash& hash)
{
    const uint64_t h = hash(root);
    const QByteArray targetKey = PresetWriteCache::keyOf(target);
    const auto found = source ? cache.records.constFind(PresetWriteCache::keyOf(*source)) : cache.records.cend();
    // A null source also yields `cend()`, so the test for it must come before `found` is
    // dereferenced.
    if (found == cache.records.cend() || found->hash != h) {
        // A stale alternate left in place would be read instead of the new data: failing to clear one fails
        // the save.
        if (!clearArchiveEntry(target, PresetEntries::secondAlternate)
            || !clearArchiveEntry(target, PresetEntries::firstAlternate))
            return false;
        if (!writePresetEntry(target, PresetEntries::mainData, root, writer))
            return false;
        cache.records.insert(targetKey, { h, cache.currentVersion, false });
        return true;
    }
    // Copied out because an insert into the hash may move the element that `found` refers to.
    const PresetWriteRecord record = *found;
    const bool sameArchive = source == &target || PresetWriteCache::keyOf(*source) == targetKey;
    if (!record.updated) {
        if (sameArchive)
            return true;
        // An alternate need not exist, and its copy then returns false, so the main entry's copy
        // alone decides the result.
        copyArchiveEntry(*source, PresetEntries::secondAlternate, target, PresetEntries::secondAlternate);
        copyArchiveEntry(*source, PresetEntries::firstAlternate, target, PresetEntries::firstAlternate);
        const bool copied = copyArchiveEntry(*source, PresetEntries::mainData, target, PresetEntries::mainData);
        if (copied)
            cache.records.insert(targetKey, record);
        return copied;
    }
    // Stored version 0 in a program at version 2 counts as lifted: what preset_2.bin held moves to
    // preset_1.bin first, or the write would destroy it, and the new data takes preset_2.bin.
    // Otherwise the new data takes preset_1.bin and preset_2.bin is kept.
    const bool lifted = record.storedVersion < cache.currentVersion;
    const QString& entry = lifted ? PresetEntries::secondAlternate : PresetEntries::firstAlternate;
    if (lifted)
        copyArchiveEntry(*source, PresetEntries::secondAlternate, target, PresetEntries::firstAlternate);
    if (!sameArchive) {
        copyArchiveEntry(*source, PresetEntries::mainData, target, PresetEntries::mainData);
        if (!lifted)
            copyArchiveEntry(*source, PresetEntries::secondAlternate, target, PresetEntries::secondAlternate);
    }
    if (!writePresetEntry(target, entry, root, writer))
        return false;
    // With `updated` now false, the next save of the same data in place returns without writing.
    cache.records.insert(targetKey, { h, std::max(cache.currentVersion, record.storedVersion), false });
    return true;
}

} // namespace Qvx
