#pragma once

// The table through which every texture a viewport material samples reaches it: painted channels (engine results
// or tiles of sparse textures), baked mesh maps, default textures and named textures, under ordered keys. Groups
// chain to a parent that recursive lookups fall through to; a revision tells readers whether anything in a group
// or its ancestors changed. One thread at a time, with a GL context current; only the revision is atomic.
#include "renderer/src/ITextureSource.h"
#include "shaders/src/TextureCache.h"
#include "utils/src/UniqueId.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <variant>

class QDebug;

namespace Qvx::SVT {
class SVTPool;
} // namespace Qvx::SVT

namespace Qvx {

class TexturesGroup
{
public:
    // Built-in and baked maps; the comment gives the default texture setDefaultTextures stores.
    enum class AdditionalKeys : int32_t
    {
        AmbientOcclusion = 0, // white
        Curvature = 1, // transparent black
        Id = 2, // transparent black
        Normal = 3, // flat normal
        WorldSpaceNormal = 4, // transparent black
        Position = 5, // transparent black
        Thickness = 6, // transparent black
        Selection = 7, // white
        LayerMask = 8, // white
        Fallback = 9, // transparent black: what every failed lookup falls back to
        BlueNoise = 10, // the blue-noise image
        Other = 11, // none: baked maps of an unrecognised kind
    };

    // A channel (a DataChannelType bit) of a named material (kind 1) or of the painted document (kind 2, the name
    // qualifying the set of channels, empty for the plain channels).
    template <int Kind> struct ChannelKey
    {
        QString name;
        int channelType = 0;

        bool operator<(const ChannelKey& o) const
        {
            return name < o.name || (name == o.name && channelType < o.channelType);
        }
        bool operator==(const ChannelKey& o) const { return channelType == o.channelType && name == o.name; }
        bool operator!=(const ChannelKey& o) const { return !(*this == o); }
    };
    using MaterialChannelKey = ChannelKey<1>;
    using DocumentChannelKey = ChannelKey<2>;

    // Kinds in order: 0 additional map, 1 material channel, 2 document channel, 3 named texture. Keys order by
    // kind, then by value, and compare without allocating.
    using Key = std::variant<AdditionalKeys, MaterialChannelKey, DocumentChannelKey, QString>;

    // A tile of a sparse texture; the pool is not owned.
    struct SvtTile
    {
        SVT::SVTPool* pool = nullptr;
        uint64_t textureId = 0;
        uint64_t tileKey = 0;
    };

    // A tile the entry owns: destroying one whose pool is set removes the tile from its texture, in a GL task run
    // on the calling thread's context. Moving empties the source's pool.
    class OwnedSvtTile
    {
    public:
        OwnedSvtTile() = default;
        explicit OwnedSvtTile(const SvtTile& tile, std::function<void()> onAccess = {});
        OwnedSvtTile(OwnedSvtTile&& other) noexcept;
        OwnedSvtTile& operator=(OwnedSvtTile&& other) noexcept;
        OwnedSvtTile(const OwnedSvtTile&) = delete;
        OwnedSvtTile& operator=(const OwnedSvtTile&) = delete;
        ~OwnedSvtTile();

        const SvtTile& tile() const { return tile_; }
        // Forgets the pool: nothing is released at destruction.
        void release() { tile_.pool = nullptr; }

        SvtTile tile_;
        // Called each time the entry is resolved.
        std::function<void()> onAccess;

    private:
        void removeFromPool();
    };

    using SharedTexture = OGLHelpers::SharedTexture;
    // Makes the texture at the first resolution; the entry keeps what it made.
    using LazyTexture = std::function<SharedTexture()>;

    using GlTexture = OglUtils::OglTexture;

    // The resolved handle: kind 0 a GL texture (valid when its name is not 0), kind 1 a sparse tile (always
    // valid).
    struct Texture
    {
        std::variant<GlTexture, SvtTile> value;

        Texture() = default;
        Texture(const GlTexture& t)
            : value(t)
        {
        }
        Texture(const SvtTile& t)
            : value(t)
        {
        }

        bool isValid() const;
        bool isSvtTile() const { return value.index() == 1; }
        // A GL texture's stored description; for a tile, the sparse texture's size at tile level, flags 3 and the
        // format the pool recorded for the tile.
        OglUtils::OglTextureDesc desc() const;
        // For a tile whose page record is allocated, uploads its shift, mask and or-value to the uvec3 uniform at
        // `location`; nothing for a GL texture.
        void uploadLodMaskSelect(GLint location) const;
        // The GL texture to bind. For a tile, the pool's current record of it, after stamping the tile's last use
        // with the pool's frame counter; a texture or tile the pool does not hold raises its out-of-range error.
        GlTexture glTexture() const;
    };

    // A stored texture and its version, renewed whenever the source is updated.
    class Entry
    {
    public:
        using Source = std::variant<TextureSourcePtr, SharedTexture, OwnedSvtTile, LazyTexture>;

        Entry(Source source, const UniqueId& version)
            : source(std::move(source))
            , version(version)
        {
        }
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;

        // Resolves the source: waits on an engine result's fence, calls a tile's onAccess, evaluates a lazy
        // source once (an empty function raises std::bad_function_call).
        Texture texture();

        Source source;
        UniqueId version;
        // What the writer knows the content by (a hash of its inputs), so that an unchanged input is not
        // stored again; 0 for entries nobody stamped.
        uint64_t stamp = 0;
    };

    // The sparse side of a texture update: refreshes the tile of an existing entry from an engine result, and
    // makes the tile of a new one.
    class TileUpdate
    {
    public:
        virtual ~TileUpdate() = default;
        virtual void refreshTile(Entry& entry, const TextureSourcePtr& source) = 0;
        virtual OwnedSvtTile createTile(const Key& key, const TextureSourcePtr& source) = 0;
    };

    using Map = std::map<Key, Entry>;
    // Ascending channel type to the engine result of that channel.
    using Channels = std::map<int, TextureSourcePtr>;
    using UserChannelNames = std::array<QString, 8>;

    explicit TexturesGroup(TexturesGroup* parent = nullptr);
    ~TexturesGroup();
    TexturesGroup(const TexturesGroup&) = delete;
    TexturesGroup& operator=(const TexturesGroup&) = delete;

    TexturesGroup* parent() const { return parent_; }
    // Does not bump: the recursive revision changes anyway.
    void setParent(TexturesGroup* parent) { parent_ = parent; }

    void bumpRevision() { revision_.bump(); }
    // With `recursive` and a parent, the parent's recursive revision combined into the own value.
    uint64_t revision(bool recursive = true) const;

    bool contains(const Key& key, bool recursive = true) const;
    Entry* find(const Key& key);
    const Entry* find(const Key& key) const;
    // Never fails: a missing or empty texture gives this group's own Fallback entry, else a 256 x 256 handle with
    // name 0. `version` receives the version of the entry found under the key, untouched when none was.
    Texture texture(const Key& key, bool recursive = true, uint64_t* version = nullptr) const;

    // A new entry with a fresh version (or the one given), unless the key is held: then the existing entry wins
    // and the new source is dropped. Both cases bump; the result is the entry under the key.
    Entry& insert(const Key& key, const TextureSourcePtr& source);
    Entry& insert(const Key& key, const SharedTexture& texture);
    Entry& insert(const Key& key, OwnedSvtTile&& tile);
    Entry& insert(const Key& key, OwnedSvtTile&& tile, const UniqueId& version);
    Entry& insert(const Key& key, LazyTexture texture);
    // A layer of a texture set's sparse texture (the tile's texture id is the set's key, its tile key the layer
    // id), owned by the entry; like insert, an entry already under the key stays and both cases bump.
    Entry& addSvtTexture(const Key& key, const SvtTile& svtTexture) { return insert(key, OwnedSvtTile(svtTexture)); }
    Entry& addSvtTexture(const Key& key, const SvtTile& svtTexture, const UniqueId& stamp)
    {
        return insert(key, OwnedSvtTile(svtTexture), stamp);
    }
    // A layer the caller made (with its loader), with the writer's content stamp; a held key keeps its entry.
    Entry& addSvtTexture(const Key& key, OwnedSvtTile&& layer, uint64_t stamp);
    // A producer (called when a draw first needs the key; null answers leave it in place, a texture replaces
    // it) unless the key is held, which keeps its entry; bumps either way. Without a stamp, a fresh unique one.
    Entry& addLazyTexture(const Key& key, LazyTexture producer, uint64_t stamp);
    Entry& addLazyTexture(const Key& key, LazyTexture producer);
    // The entry of `key` when its stamp is `stamp`; otherwise the texture with that stamp replaces whatever the
    // key held, and the revision is bumped. Returns the stored entry.
    Entry& setTexture(const Key& key, const SharedTexture& texture, uint64_t stamp);
    // The producer with that stamp in place of whatever the key held, without comparing; bumps.
    Entry& setTextureProducer(const Key& key, LazyTexture producer, uint64_t stamp);
    void erase(const Key& key);
    void remove(const Key& key) { erase(key); }
    // Every document channel of `name` (one stack's textures) goes; bumps when one did.
    void eraseDocumentChannels(const QString& name);
    // The names of the document channels held, each once, in map order.
    QStringList documentChannelNames() const;
    void clear();

    const Map& entries() const { return map_; }

    void setUserChannelNames(const UserChannelNames& names) { userChannelNames_ = names; }
    const UserChannelNames& userChannelNames() const { return userChannelNames_; }
    // 0x4000 << the index of the first user channel called `name`, 0 when none is.
    int userChannelType(const QString& name) const;

    // The default textures of the AdditionalKeys, from the shared default-texture cache.
    void setDefaultTextures();
    // Makes the document channels of `name` match `channels` in one walk over the map; other entries stay.
    // Without `update` the engine results are stored themselves, with it as tiles of sparse textures.
    void setTextures(const QString& name, const Channels& channels, TileUpdate* update = nullptr);
    // The single-key sparse form.
    void setTexture(TileUpdate& update, const Key& key, const TextureSourcePtr& source);
    // Any key: the sparse form with an update; without one a new delivery replaces the entry's source (a new
    // version) and a key without entry takes the source, as setTextures does.
    void setTexture(const Key& key, const TextureSourcePtr& source, TileUpdate* update);
    void setEngineTexture(TileUpdate& update, const Key& key, const TextureSourcePtr& source)
    {
        setTexture(update, key, source);
    }

    // The keys in map order, on the debug stream.
    void debugDump() const;

private:
    Entry& insertSource(const Key& key, Entry::Source&& source, const UniqueId& version);
    void addChannel(const Key& key, const TextureSourcePtr& source, TileUpdate* update);

    Map map_;
    TexturesGroup* parent_ = nullptr;
    UniqueId revision_;
    UserChannelNames userChannelNames_;
};

// The key's hash: the value's hash, then the kind index combined in with the 64-bit hash_combine.
uint64_t hash_value(const TexturesGroup::Key& key);
QDebug operator<<(QDebug debug, const TexturesGroup::Key& key);

// The names the scene's synchroniser knows the key and the handle by.
using TexturesGroupKey = TexturesGroup::Key;
using TextureReference = TexturesGroup::Texture;

} // namespace Qvx
