#pragma once

#include "archive/src/AbstractArchive.h"
#include "data/src/IDataSerializer.h"
#include "data/src/Object.h"
#include "data/src/TranslatedValue.h"
#include "datapreset/src/PresetArchive.h"
#include "resources/src/AbstractResource.h"
#include "resources/src/ResourceMetaData.h"

#include <QByteArray>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>

namespace Qvx {

class DataContext;
class ResourceContext;

// What a preset kind plugs into the data preset: its codec, hash, checks and meta data. Each kind implements
// it once, through DataPresetImpl, and a DataPreset holds exactly one of it (the base is virtual).
class DataPresetInterface
{
public:
    using MetaDataCallback = std::function<void(const ResourceMetaData::Key& key, const QVariant& value)>;

    virtual ~DataPresetInterface() = default;

    // The root member that holds the preset object.
    virtual QString memberName() const = 0;
    // The kind's file extension, without the dot.
    virtual QString presetFileType() const = 0;
    // The version string of the data: of the archive's "preset.bin" when given and readable, else of the
    // encoded root.
    virtual QByteArray computeVersion(const AbstractArchive* archive, const Object& root) const = 0;
    // Decodes and migrates; throws on data it cannot read.
    virtual std::optional<IDataSerializer::ReadData> read(std::istream& in) const = 0;
    virtual void write(std::ostream& out, const Object& root) const = 0;
    // A structural hash of the root object.
    virtual uint64_t hash(const Object& root) const = 0;
    // Both leave the stream at its start.
    virtual bool isOutdated(std::istream& in) const = 0;
    virtual uint64_t currentVersion() const = 0;
    virtual uint64_t readVersion(std::istream& in) const = 0;
    // Whether `object` may become the preset object of `root`.
    virtual bool isValidData(const Object& object, const Object& root) const = 0;
    virtual void prepareData(Object& object) const = 0;
    virtual void collectMetaData(const Object& root, const MetaDataCallback& report) const = 0;
};

} // namespace Qvx

Q_DECLARE_INTERFACE(Qvx::DataPresetInterface, "DataPresetInterface")

namespace Qvx {

// The version a preset is made with until its content is known: 41 bytes, the 40 characters
// "compute_preset_version_at_initialization" and a zero byte, over static text (no copy). A preset that loads
// with it computes its version from its data; the shelf's preset factories pass it for new presets.
extern const QByteArray kComputePresetVersionAtLoad;

// The resource of every preset that holds one reflected data object (tool, brush and material presets, smart
// materials, smart masks). Its data lives in a data context and is stored in a preset archive ("preset.bin"
// and its alternates); the resources the data references are copied into the archive, listed in
// "resources.toc" and registered, on load, in a resource context of the preset's own, named by its uuid.
//
// Threads: the resource model takes `readWriteLock` around loading and saving; the operations here take no
// lock of their own. The upgraded flag is atomic.
class DataPreset : public AbstractResource, public virtual DataPresetInterface
{
    Q_OBJECT
    Q_INTERFACES(Qvx::DataPresetInterface)

public:
    using DataFactory = std::function<Object(DataContext& context)>;

    // kComputePresetVersionAtLoad under its older name.
    static const QByteArray& computeVersionMarker;

    // A preset made in memory: its data comes from `factory`, its own resource context is made now.
    DataPreset(const QString& name, const DataFactory& factory, ResourceContext* parent);
    // A preset stored at `url`; its archive is opened read-only, nothing is read yet.
    DataPreset(const QString& name, const ResourceUrl& url, ResourceContext* parent, const QByteArray& version);
    ~DataPreset() override;

    // The root object while loaded, else a null object.
    Object data() const;
    Object root() const { return data(); }
    QUrl archiveUrl() const;
    // The data was lifted from an older stored version and was not saved in place or relocated since.
    bool isUpgraded() const;
    ResourceContext* presetResourceContext() const;

    // A copy of the preset object in `target` with new uids, prepared by the kind; null when not loaded.
    Object instantiate(DataContext* target);
    // Into `target`, or when it is null into a new context handed back in `created`, the copy as its root.
    static Object instantiate(DataPreset& preset, DataContext* target, std::unique_ptr<DataContext>& created);
    // Replaces the preset object by a copy of `object`, when the kind accepts it.
    void setData(const Object& object);
    // Saves the preset to `url` (its own archive when empty) and moves it there.
    void saveTo(const ResourceUrl& url);
    void saveTo(const QList<QRegularExpression>& excludedMetaData, const ResourceUrl& url);

    // A hash of the member's data that depends neither on uids nor on where its resources live; 0 on data
    // errors.
    static uint64_t contentHash(const Object& root, const QString& memberName);
    static QByteArray computeVersion(const AbstractArchive* archive, const Object& root, const PresetWriter& writer,
        const QString& fileType, const QString& memberName);
    // "<SHA-1 as 40 lower-case hexadecimal digits>.<file type>"
    static QByteArray versionString(const QByteArray& bytes, const QString& fileType);
    // Mounts the preset archive of `url`: a read-write sub-archive inside an enclosing HDF5 archive (its
    // "resources" shared with the enclosing one), else an HDF5 archive in `mode`, read-write only where the
    // enclosing archive allows it. Read-only here means writable once switched (ReadWriteSuspended). Null
    // when it cannot be mounted.
    static std::unique_ptr<AbstractArchive> openArchive(const ResourceUrl& url, AbstractArchive::AccessMode mode);
    // 36 characters without braces, not the name of any registered resource context.
    static QByteArray newUuid();

    using DataPresetInterface::computeVersion;
    // Both answer: the resource's outdated flag, and whether a stream holds data of an older version.
    using AbstractResource::isOutdated;
    using DataPresetInterface::isOutdated;

    // --- the resource model's operations ---
    bool validate() override;
    void doLoad() override;
    void doUnload() override;
    uint64_t computeMemorySize() const override;
    QReadWriteLock* readWriteLock() const override;
    bool enterReadWriteMode(const ResourceUrl& target) override;
    void leaveReadWriteMode(const ResourceUrl& target) override;
    void save(const ResourceUrl& target, const QString& typeName) override;
    void fileType(QString& suffix, QString& typeName) const override;
    void relocate(const ResourceUrl& location) override;
    ResourceMetaData* metaDataStore() override;
    ResourceUrl fileUrl(const ResourceUrl& hint) const override;
    bool isWritable() const;
    void saveSubResourcesMetaData(const QList<QRegularExpression>& excluded) override;

protected:
    // Applied to every copy `instantiate` makes.
    virtual void prepareInstance(Object& instance) = 0;
    // Called with the root once the data is validated.
    virtual void onDataLoaded(const Object& root) = 0;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

// A kind's half of a preset: `Def` gives memberName(), fileType(), serializer() (the kind's IDataSerializer),
// hash(root), isValidData(object, root), prepareData(object) and collectMetaData(root, report) as statics.
template <typename Def> class DataPresetImpl : public virtual DataPresetInterface
{
public:
    QString memberName() const override { return Def::memberName(); }
    QString presetFileType() const override { return Def::fileType(); }
    QByteArray computeVersion(const AbstractArchive* archive, const Object& root) const override
    {
        return DataPreset::computeVersion(
            archive, root, [this](std::ostream& out, const Object& o) { write(out, o); }, Def::fileType(),
            Def::memberName());
    }
    std::optional<IDataSerializer::ReadData> read(std::istream& in) const override
    {
        return Def::serializer().binaryDecode(in, nullptr);
    }
    void write(std::ostream& out, const Object& root) const override
    {
        Def::serializer().binaryEncode(out, TranslatedValue(root));
    }
    uint64_t hash(const Object& root) const override { return Def::hash(root); }
    bool isOutdated(std::istream& in) const override { return Def::serializer().isOutdated(in); }
    uint64_t currentVersion() const override { return Def::serializer().version(); }
    uint64_t readVersion(std::istream& in) const override { return Def::serializer().storedVersion(in); }
    bool isValidData(const Object& object, const Object& root) const override { return Def::isValidData(object, root); }
    void prepareData(Object& object) const override { Def::prepareData(object); }
    void collectMetaData(const Object& root, const MetaDataCallback& report) const override
    {
        Def::collectMetaData(root, report);
    }

    // The names the tool presets and their callers use for the same operations.
    QString contentMemberName() const { return memberName(); }
    QString fileExtension() const { return presetFileType(); }
    std::optional<IDataSerializer::ReadData> binaryDecode(std::istream& in) const { return read(in); }
    void binaryEncode(std::ostream& out, const Object& root) const { write(out, root); }
    uint64_t dataVersion() const { return currentVersion(); }
    uint64_t readDataVersion(std::istream& in) const { return readVersion(in); }
    bool isCompatible(const Object& object, const Object& root) const { return isValidData(object, root); }
    void prepareContent(Object& object) const { prepareData(object); }
    void collectKeywords(const MetaDataCallback& report, const Object& root) const { collectMetaData(root, report); }
    // The names the smart materials and smart masks use.
    std::optional<IDataSerializer::ReadData> decode(std::istream& in) const { return read(in); }
    void encode(std::ostream& out, const Object& root) const { write(out, root); }
    uint64_t storedVersion(std::istream& in) const { return readVersion(in); }
    bool acceptsContent(const Object& object, const Object& root) const { return isValidData(object, root); }
    void publishMetaData(const MetaDataCallback& report, const Object& root) const { collectMetaData(root, report); }
};

// The names the shelf uses.
inline uint64_t presetStateHash(const Object& object, const QString& memberName)
{
    return DataPreset::contentHash(object, memberName);
}

} // namespace Qvx
