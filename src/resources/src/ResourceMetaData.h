#pragma once

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QMetaType>
#include <QReadWriteLock>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

namespace Qvx {

class ResourceUrl;

// The meta data of one resource: a map of named values kept in the side file ".qvx_meta/<file>" beside the
// resource in its archive. Versioned entries belong to one content version and are dropped when it changes;
// unversioned ones survive. The store remembers, per side file, which entries that file already holds, so
// that saving rewrites a file only when something changed.
//
// Any thread may use a store: every operation takes its QReadWriteLock (the read side for `value`, `keyOf`
// and `isLoaded`, the write side otherwise). `forEach` calls back on a snapshot, outside the lock.
class ResourceMetaData
{
public:
    class Key
    {
    public:
        enum Versioning : int32_t
        {
            Unversioned = 0,
            Versioned = 1,
            NoEntry = 2,
        };

        Key() = default;
        // An unversioned key joins the process-wide set of registered unversioned keys.
        Key(const QString& name, int32_t versioning, int32_t version = -1);
        // A key as read back from a store: it registers nothing.
        static Key described(const QString& name, int32_t versioning, int32_t version);

        const QString& name() const { return name_; }
        int32_t versioning() const { return versioning_; }
        int32_t version() const { return version_; }
        bool isNull() const { return name_.isNull(); }

        friend bool operator==(const Key& a, const Key& b)
        {
            return a.name_ == b.name_ && a.versioning_ == b.versioning_ && a.version_ == b.version_;
        }

    private:
        QString name_;
        int32_t versioning_ = NoEntry;
        int32_t version_ = -1;
    };

    // (value, version of its layout)
    using VersionedValue = std::pair<QVariant, int32_t>;
    using VersionedMap = QMap<QString, VersionedValue>;
    // (output values, output unversioned names, input values, registered unversioned names, same version,
    // had a version): lets a resource kind migrate what another version of it wrote.
    using UpgradeCallback
        = std::function<void(VersionedMap&, QSet<QString>&, const VersionedMap&, const QSet<QString>&, bool, bool)>;

    explicit ResourceMetaData(const QByteArray& version = QByteArray());
    ~ResourceMetaData();
    ResourceMetaData(const ResourceMetaData&) = delete;
    ResourceMetaData& operator=(const ResourceMetaData&) = delete;

    bool isLoaded() const;
    // Reads the side file of `url`, once per store.
    void load(const ResourceUrl& url, const UpgradeCallback& upgrade = UpgradeCallback());
    QVariant value(const Key& key) const;
    Key keyOf(const QString& name) const;
    void setValue(const Key& key, const QVariant& value);
    QByteArray version() const;
    void setVersion(const QByteArray& version);
    // Writes the side file of `url` unless it already holds the current entries (less the excluded ones).
    void save(const ResourceUrl& url, const QList<QRegularExpression>& excluded = {});
    void forEach(const std::function<void(const Key&, const QVariant&)>& callback) const;
    uint64_t memorySize() const;

    static QSet<QString> registeredUnversionedKeys();

    // Start-up's "clear-resources-metadata": side files read from then on keep their unversioned entries only.
    static void setClearStoredMetaData(bool clear);
    static bool clearStoredMetaData();

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

// The keys the whole application shares.
namespace MetaDataKeys {
const ResourceMetaData::Key& resourceCategory();
const ResourceMetaData::Key& customPreview();
const ResourceMetaData::Key& resourceKeywords();
const ResourceMetaData::Key& relativeShelfPath();
const ResourceMetaData::Key& resourceUsage();
const ResourceMetaData::Key& originUrl();
const ResourceMetaData::Key& previews();
const ResourceMetaData::Key& isEmitterReceiver();
const ResourceMetaData::Key& isGlobal();
} // namespace MetaDataKeys

uint qHash(const ResourceMetaData::Key& key, uint seed = 0);

} // namespace Qvx

Q_DECLARE_METATYPE(Qvx::ResourceMetaData::Key)
