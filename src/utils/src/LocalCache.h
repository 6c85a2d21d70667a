#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Qvx {

// A disk cache of byte blobs in one folder, with a byte budget and least-recently-used eviction. Each
// entry is a file named by its key; the index file "cache_data" keeps the recency order across runs.
// Keys must be usable as a plain file name: empty keys, ".", "..", keys holding "/", "\" or NUL and the
// index's own name are refused. Safe to use from any thread.
class LocalCache
{
public:
    LocalCache(const QString& folder, std::uint64_t maxBytes);
    virtual ~LocalCache();
    LocalCache(const LocalCache&) = delete;
    LocalCache& operator=(const LocalCache&) = delete;

    std::optional<QByteArray> get(const QByteArray& key);
    // False when the key is refused or the file cannot be written.
    bool put(const QByteArray& key, const QByteArray& data);

    void setMaxBytes(std::uint64_t maxBytes);
    std::uint64_t maxBytes() const;
    // The bytes of the indexed files, as far as the cache knows.
    std::uint64_t currentBytes() const;
    // Switches to another existing folder and reloads its index (recency changes not yet written are lost).
    void setFolder(const QString& folder);
    QString folder() const;
    // Most recently used first.
    std::vector<QByteArray> keys() const;

    static bool isValidKey(const QByteArray& key);
    static const char* indexFileName() { return "cache_data"; }

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

// A cache over typed keys: `cacheKey(key)` (found by argument-dependent lookup) gives the byte key.
template <typename Key> class SpecializedLocalCache : public LocalCache
{
public:
    using LocalCache::LocalCache;
    std::optional<QByteArray> get(const Key& key) { return LocalCache::get(cacheKey(key)); }
    bool put(const Key& key, const QByteArray& data) { return LocalCache::put(cacheKey(key), data); }
};

} // namespace Qvx
