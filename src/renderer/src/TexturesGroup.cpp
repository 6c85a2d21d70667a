/*
 * Keeps textures under sorted keys and resolves a key to a usable texture, asking the parent group
 * and then a fallback when needed. An entry's source is a delivery from a texture source, a shared
 * texture, an owned sparse tile or a producer that runs on first use. Changes are tracked on two
 * levels: an entry's version marks new content under its key, and the group's revision marks a
 * change to the group. Inserting keeps an entry already held, so the methods that replace one
 * erase it or assign to it first. Bulk updates depend on the key order, which puts one name's
 * channels side by side.
 */
#include "renderer/src/TexturesGroup.h"

#include "log/src/LogManager.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OpenGlManager.h"
#include "svt/src/SVTPool.h"
#include "utils/src/HashCombine.h"

#include <QDebug>
#include <QHash>
#include <limits>

namespace Qvx {

namespace {

const LogChannel kChannel("TexturesGroup");

// Joins several lambdas into one visitor, so std::visit selects the overload for the alternative
// held.
template <class... Fs> struct Overloaded : Fs...
{
    using Fs::operator()...;
};
// Lets the compiler deduce the base classes from the lambdas in the braces.
template <class... Fs> Overloaded(Fs...) -> Overloaded<Fs...>;

// The handle a lookup gives when it finds nothing and the group has no fallback.
TexturesGroup::Texture lastResortTexture()
{
    // The texture name keeps its default; the size is set so that callers who read the description
    // get usable dimensions.
    TexturesGroup::GlTexture none;
    none.desc.width = 256;
    none.desc.height = 256;
    return none;
}

// Both kinds of channel key hash alike here for the same name and type; hash_value tells them
// apart afterwards.
template <int Kind> uint64_t channelKeyHash(const TexturesGroup::ChannelKey<Kind>& key)
{
    // The cast through int64_t extends the sign, so a channel type of -1 enters as 64 set bits.
    uint64_t seed = 0;
    hashCombine64(seed, qHash(key.name, 0));
    hashCombine64(seed, uint64_t(int64_t(key.channelType)));
    return seed;
}

} // namespace

uint64_t hash_value(const TexturesGroup::Key& key)
{
    uint64_t seed = std::visit(Overloaded {
                                   [](TexturesGroup::AdditionalKeys k) { return uint64_t(int64_t(k)); },
                                   [](const TexturesGroup::MaterialChannelKey& k) { return channelKeyHash(k); },
                                   [](const TexturesGroup::DocumentChannelKey& k) { return channelKeyHash(k); },
                                   [](const QString& k) { return uint64_t(qHash(k, 0)); },
                               },
        key);
    // Mixing in the alternative's index separates keys of different kinds with equal contents,
    // such as a material and a document channel of the same name and type. The result serves as
    // the tile key in the pool, so equal keys must keep giving equal hashes.
    hashCombine64(seed, uint64_t(key.index()));
    return seed;
}

QDebug operator<<(QDebug debug, const TexturesGroup::Key& key)
{
    std::visit(Overloaded {
                   [&](TexturesGroup::AdditionalKeys k) { debug << "additional:" << int(k); },
                   [&](const TexturesGroup::MaterialChannelKey& k) {
                       debug << "material channel:" << k.name << k.channelType;
                   },
                   [&](const TexturesGroup::DocumentChannelKey& k) {
                       debug << "document channel:" << k.name << k.channelType;
                   },
                   [&](const QString& k) { debug << "string:" << k; },
               },
        key);
    return debug;
}

// --- OwnedSvtTile

TexturesGroup::OwnedSvtTile::OwnedSvtTile(const SvtTile& tile, std::function<void()> access)
    : tile_(tile)
    , onAccess(std::move(access))
{
}

TexturesGroup::OwnedSvtTile::OwnedSvtTile(OwnedSvtTile&& other) noexcept
    : tile_(other.tile_)
    , onAccess(std::move(other.onAccess))
{
    // A null pool means that nothing is owned. Without this the moved-from object would remove the
    // tile its successor now holds.
    other.tile_.pool = nullptr;
}

TexturesGroup::OwnedSvtTile& TexturesGroup::OwnedSvtTile::operator=(OwnedSvtTile&& other) noexcept
{
    // The test for self-assignment is needed because the next step removes the tile this object
    // holds.
    if (this != &other) {
        removeFromPool();
        tile_ = other.tile_;
        onAccess = std::move(other.onAccess);
        other.tile_.pool = nullptr;
    }
    return *this;
}

TexturesGroup::OwnedSvtTile::~OwnedSvtTile()
{
    removeFromPool();
}

void TexturesGroup::OwnedSvtTile::removeFromPool()
{
    if (!tile_.pool)
        return;
    // The tile is copied and the pool pointer cleared before the GL task, so a repeated call finds
    // nothing to remove.
    const SvtTile tile = tile_;
    tile_.pool = nullptr;
    OpenGlManager::runWithContextData(
        [&](OglUtils::OglContextData& context) { tile.pool->removeTile(context, tile.textureId, tile.tileKey); });
}

// --- Texture

bool TexturesGroup::Texture::isValid() const
{
    // A sparse tile counts as valid without a pool lookup; a plain texture needs a name other than
    // 0.
    const GlTexture* gl = std::get_if<GlTexture>(&value);
    return !gl || gl->id != 0;
}

OglUtils::OglTextureDesc TexturesGroup::Texture::desc() const
{
    if (const GlTexture* gl = std::get_if<GlTexture>(&value))
        return gl->desc;
    const SvtTile& tile = std::get<SvtTile>(value);
    // Size belongs to the sparse texture and is shared by its tiles, while the format is recorded
    // per tile. The handle is kept in a local so that it outlives the use of the record.
    const SVT::SVTTextureHandle texture = tile.pool->texture(tile.textureId);
    const SVT::SVTTileRecord& record = SVT::SVTPool::tileRecord(texture, tile.tileKey);
    return { texture->description.tileWidth, texture->description.tileHeight,
        OglUtils::OglTextureDesc::Mipmaps | OglUtils::OglTextureDesc::Immutable, record.descriptor.internalFormat };
}

void TexturesGroup::Texture::uploadLodMaskSelect(GLint location) const
{
    // A plain texture or a page that is not allocated leaves the uniform untouched.
    const SvtTile* tile = std::get_if<SvtTile>(&value);
    if (!tile)
        return;
    const SVT::SVTPageRecord& page = SVT::SVTPool::tileRecord(tile->pool->texture(tile->textureId), tile->tileKey).page;
    if (!page.allocated)
        return;
    // The order shift, mask, or-value is what the shader's unsigned three-component uniform
    // receives. glUniform writes to the program in use, so that must be the one `location` belongs
    // to.
    const GLuint values[3] = { page.shift, page.mask, page.orValue };
    glUniform3uiv(location, 1, values);
}

TexturesGroup::GlTexture TexturesGroup::Texture::glTexture() const
{
    if (const GlTexture* gl = std::get_if<GlTexture>(&value))
        return *gl;
    const SvtTile& tile = std::get<SvtTile>(value);
    // Asking for the GL texture counts as a use: the pool's record is stamped with the current
    // frame counter, although this method is const.
    SVT::SVTTileRecord& record = SVT::SVTPool::tileRecord(tile.pool->texture(tile.textureId), tile.tileKey);
    record.lastUse = tile.pool->frameCounter();
    return record.glTexture;
}

// --- Entry

TexturesGroup::Texture TexturesGroup::Entry::texture()
{
    // The case numbers are positions in the source variant, so reordering its alternatives means
    // changing them here too.
    switch (source.index()) {
    case 0:
        return std::get<TextureSourcePtr>(source)->texture();
    case 1:
        return std::get<SharedTexture>(source)->texture();
    case 2: {
        const OwnedSvtTile& tile = std::get<OwnedSvtTile>(source);
        // The callback runs before the tile is handed out, at each lookup.
        if (tile.onAccess)
            tile.onAccess();
        return tile.tile();
    }
    default: {
        const SharedTexture made = std::get<LazyTexture>(source)();
        // A producer that returns nothing stays in place and is called again at the next lookup.
        if (!made)
            return GlTexture();
        const GlTexture texture = made->texture();
        // Evaluated once: the entry keeps the texture, without a new version.
        source = made;
        return texture;
    }
    }
}

// --- TexturesGroup

TexturesGroup::TexturesGroup(TexturesGroup* parent)
    : parent_(parent)
{
}

TexturesGroup::~TexturesGroup() = default;

uint64_t TexturesGroup::revision(bool recursive) const
{
    // The recursive value folds in the ancestors' revisions, so a change in a parent shows up here
    // as well. It is a hash: compare it for equality, not for order.
    uint64_t value = revision_.value();
    if (recursive && parent_)
        hashCombine64(value, parent_->revision(true));
    return value;
}

bool TexturesGroup::contains(const Key& key, bool recursive) const
{
    // Tells whether an entry exists, not whether its texture is valid.
    if (map_.count(key) != 0)
        return true;
    return recursive && parent_ && parent_->contains(key, true);
}

TexturesGroup::Entry* TexturesGroup::find(const Key& key)
{
    const auto found = map_.find(key);
    return found == map_.end() ? nullptr : &found->second;
}

const TexturesGroup::Entry* TexturesGroup::find(const Key& key) const
{
    const auto found = map_.find(key);
    return found == map_.end() ? nullptr : &found->second;
}

TexturesGroup::Texture TexturesGroup::texture(const Key& key, bool recursive, uint64_t* version) const
{
    // Starts out invalid, so a key that is not found ends in the fallback below. `version` is
    // written only when an entry for the key itself is found, here or in a parent; otherwise the
    // caller's variable keeps its value.
    Texture result = GlTexture();
    // Resolving changes an entry only where it is a cache (a lazy source, a tile's last use): lookups stay const.
    auto& map = const_cast<Map&>(map_);
    const auto found = map.find(key);
    if (found != map.end()) {
        if (version)
            *version = found->second.version.value();
        // A held entry ends the search even if its texture turns out invalid: the fallback follows
        // then, not the parent's entry.
        result = found->second.texture();
    } else if (recursive && parent_) {
        // The parent applies its own fallback before returning, so this group's fallback is
        // reached only when the parent's result is still invalid.
        result = parent_->texture(key, true, version);
    }
    if (result.isValid())
        return result;
    const auto fallback = map.find(Key(AdditionalKeys::Fallback));
    return fallback != map.end() ? fallback->second.texture() : lastResortTexture();
}

TexturesGroup::Entry& TexturesGroup::insertSource(const Key& key, Entry::Source&& source, const UniqueId& version)
{
    // emplace leaves an existing entry as it is and drops the new source. The revision moves on in
    // either case, and the caller gets the entry that is held.
    const auto inserted = map_.emplace(
        std::piecewise_construct, std::forward_as_tuple(key), std::forward_as_tuple(std::move(source), version));
    bumpRevision();
    return inserted.first->second;
}

TexturesGroup::Entry& TexturesGroup::insert(const Key& key, const TextureSourcePtr& source)
{
    return insertSource(key, source, UniqueId());
}

TexturesGroup::Entry& TexturesGroup::insert(const Key& key, const SharedTexture& texture)
{
    return insertSource(key, texture, UniqueId());
}

TexturesGroup::Entry& TexturesGroup::insert(const Key& key, OwnedSvtTile&& tile)
{
    return insert(key, std::move(tile), UniqueId());
}

TexturesGroup::Entry& TexturesGroup::insert(const Key& key, OwnedSvtTile&& tile, const UniqueId& version)
{
    if (map_.count(key) != 0 && tile.tile().pool) {
        // The same key gives the same tile key: dropping the new tile would release the existing entry's tile.
        logDebugWarning(kChannel) << "a sparse tile is inserted under a key already held; the held tile is kept" << key;
        tile.release();
    }
    return insertSource(key, std::move(tile), version);
}

TexturesGroup::Entry& TexturesGroup::insert(const Key& key, LazyTexture texture)
{
    return insertSource(key, std::move(texture), UniqueId());
}

TexturesGroup::Entry& TexturesGroup::addSvtTexture(const Key& key, OwnedSvtTile&& layer, uint64_t stamp)
{
    // Asked before the insertion, since the entry returned looks the same afterwards. An entry
    // already held keeps its own stamp.
    const bool held = map_.count(key) != 0;
    Entry& entry = insert(key, std::move(layer));
    if (!held)
        entry.stamp = stamp;
    return entry;
}

TexturesGroup::Entry& TexturesGroup::addLazyTexture(const Key& key, LazyTexture producer, uint64_t stamp)
{
    // As for sparse tiles, the stamp goes to a new entry only, because a producer for a held key
    // is discarded.
    const bool held = map_.count(key) != 0;
    Entry& entry = insertSource(key, std::move(producer), UniqueId());
    if (!held)
        entry.stamp = stamp;
    return entry;
}

TexturesGroup::Entry& TexturesGroup::addLazyTexture(const Key& key, LazyTexture producer)
{
    // A fresh unique value serves as the stamp when the caller has none to compare with.
    return addLazyTexture(key, std::move(producer), UniqueId().value());
}

TexturesGroup::Entry& TexturesGroup::setTexture(const Key& key, const SharedTexture& texture, uint64_t stamp)
{
    // An equal stamp means the content is already here, so neither version nor revision changes
    // and `texture` is ignored.
    if (Entry* held = find(key); held && held->stamp == stamp)
        return *held;
    // Erased first because insertSource would keep the old entry.
    map_.erase(key);
    Entry& entry = insertSource(key, texture, UniqueId());
    entry.stamp = stamp;
    return entry;
}

TexturesGroup::Entry& TexturesGroup::setTextureProducer(const Key& key, LazyTexture producer, uint64_t stamp)
{
    // Unlike setTexture this does not compare stamps: the old entry goes even when the stamp is
    // the same, and the next lookup runs the new producer.
    map_.erase(key);
    Entry& entry = insertSource(key, std::move(producer), UniqueId());
    entry.stamp = stamp;
    return entry;
}

void TexturesGroup::erase(const Key& key)
{
    if (map_.erase(key) != 0)
        bumpRevision();
}

void TexturesGroup::eraseDocumentChannels(const QString& name)
{
    // A name's channels sort together, from its lowest channel type on.
    auto it = map_.lower_bound(DocumentChannelKey { name, std::numeric_limits<int>::min() });
    const auto first = it;
    // Stops at the first key of another kind or another name. With a/1, a/4 and b/1 stored,
    // erasing "a" covers the first two.
    while (it != map_.end()) {
        const auto* document = std::get_if<DocumentChannelKey>(&it->first);
        if (!document || document->name != name)
            break;
        ++it;
    }
    // With no channel of that name the revision stays, so users who compare it see no change.
    if (it == first)
        return;
    map_.erase(first, it);
    bumpRevision();
}

QStringList TexturesGroup::documentChannelNames() const
{
    QStringList names;
    for (const auto& [key, entry] : map_) {
        const auto* document = std::get_if<DocumentChannelKey>(&key);
        // Equal names are neighbours in the map, so comparing with the last one collected is
        // enough: a/1, a/4, b/1 gives a, b.
        if (document && (names.isEmpty() || names.back() != document->name))
            names.append(document->name);
    }
    return names;
}

void TexturesGroup::clear()
{
    if (map_.empty())
        return;
    map_.clear();
    bumpRevision();
}

int TexturesGroup::userChannelType(const QString& name) const
{
    // The position in the list selects the bit: index 0 gives 0x4000, index 1 gives 0x8000 and
    // index 2 gives 0x10000. A name that is not listed gives 0.
    for (int i = 0; i < int(userChannelNames_.size()); ++i) {
        if (userChannelNames_[size_t(i)] == name)
            return 0x4000 << i;
    }
    return 0;
}

// Goes through insert, so a key that already has an entry keeps it and is not reset to its
// default.
void TexturesGroup::setDefaultTextures()
{
    // (key, default-texture kind) in the order they are stored.
    static const std::pair<AdditionalKeys, int> defaults[] = {
        { AdditionalKeys::Fallback, 3 },
        { AdditionalKeys::AmbientOcclusion, 1 },
        { AdditionalKeys::Curvature, 3 },
        { AdditionalKeys::Id, 3 },
        { AdditionalKeys::Normal, 0 },
        { AdditionalKeys::WorldSpaceNormal, 3 },
        { AdditionalKeys::Position, 3 },
        { AdditionalKeys::Thickness, 3 },
        { AdditionalKeys::Selection, 1 },
        { AdditionalKeys::LayerMask, 1 },
        { AdditionalKeys::BlueNoise, 5 },
    };
    for (const auto& d : defaults)
        insert(d.first, OGLHelpers::defaultTexture(d.second));
}

void TexturesGroup::addChannel(const Key& key, const TextureSourcePtr& source, TileUpdate* update)
{
    // A source with nothing new, or one that finished without a texture, creates no entry, so
    // lookups of the key go on to the parent or the fallback.
    if (!source->hasNewTexture() || source->finishedWithoutTexture())
        return;
    // The key must not be held yet: the new tile would get the same tile key as the held one. Both
    // callers see to that before they come here.
    if (update)
        insert(key, update->createTile(key, source));
    else
        insert(key, source);
}

void TexturesGroup::setTextures(const QString& name, const Channels& channels, TileUpdate* update)
{
    // Merges two sorted sequences, the map and the delivered channels, in one pass, so `channels`
    // must come in the map's key order. With types 1 and 4 stored under the name and new
    // deliveries for 1 and 2, type 1 is refreshed, 2 is added before 4 is reached, and 4 is erased
    // as no longer delivered.
    auto cursor = channels.begin();
    const auto candidate = [&]() { return Key(DocumentChannelKey { name, cursor->first }); };
    bool changed = false;
    for (auto it = map_.begin(); it != map_.end();) {
        // New keys sort before `it`: the walk does not meet them again.
        while (cursor != channels.end() && candidate() < it->first) {
            // Inserts into the map during the walk, which relies on `it` staying valid across an
            // insertion.
            addChannel(candidate(), cursor->second, update);
            ++cursor;
        }
        if (cursor != channels.end() && candidate() == it->first) {
            const TextureSourcePtr& source = cursor->second;
            ++cursor;
            // With an update the entry stays instead, and refreshTile clears its tile.
            if (source->hasNewTexture() && source->finishedWithoutTexture() && !update) {
                // The channel has no texture any more (its last layer went, an undo emptied it): it reads as
                // missing, as before anything was painted, not as the stale texture or an unbound name.
                it = map_.erase(it);
                changed = true;
                continue;
            }
            // A source without a new delivery keeps the entry and its version, so users of the
            // texture see no change.
            if (source->hasNewTexture()) {
                Entry& entry = it->second;
                if (update)
                    update->refreshTile(entry, source);
                else if (TextureSourcePtr* held = std::get_if<TextureSourcePtr>(&entry.source))
                    *held = source;
                else
                    entry.source = source;
                // The key stays the same, so the new version is what tells users that the content
                // changed.
                entry.version = UniqueId();
                changed = true;
            }
            ++it;
            continue;
        }
        // The entry matched no delivered channel. It goes if it is a channel of this document
        // name; other names and other kinds of key are left alone.
        const auto* document = std::get_if<DocumentChannelKey>(&it->first);
        if (document && document->name == name) {
            it = map_.erase(it);
            changed = true;
        } else {
            ++it;
        }
    }
    // Covers refreshed and erased entries with one step; added ones already moved the revision in
    // insertSource.
    if (changed)
        bumpRevision();
    // What remains sorts after the last key in the map, or the map was empty.
    for (; cursor != channels.end(); ++cursor)
        addChannel(DocumentChannelKey { name, cursor->first }, cursor->second, update);
}

void TexturesGroup::setTexture(TileUpdate& update, const Key& key, const TextureSourcePtr& source)
{
    if (!source->hasNewTexture())
        return;
    // A held entry is refreshed even when the source finished without a texture, which clears its
    // tile. For a new key the same source creates nothing.
    if (Entry* entry = find(key)) {
        update.refreshTile(*entry, source);
        entry->version = UniqueId();
        bumpRevision();
        return;
    }
    if (!source->finishedWithoutTexture())
        insert(key, update.createTile(key, source));
}

void TexturesGroup::setTexture(const Key& key, const TextureSourcePtr& source, TileUpdate* update)
{
    if (update) {
        setTexture(*update, key, source);
        return;
    }
    if (Entry* entry = find(key)) {
        // Without a new delivery the entry keeps its source and version.
        if (source->hasNewTexture()) {
            entry->source = source;
            entry->version = UniqueId();
            bumpRevision();
        }
        return;
    }
    // The null update makes addChannel store the source itself and not a tile.
    addChannel(key, source, nullptr);
}

void TexturesGroup::debugDump() const
{
    const QString rule(61, QLatin1Char('-'));
    qDebug().noquote() << "---------------- TexturesGroup::debugDump() -----------------";
    qDebug() << "this:" << static_cast<const void*>(this);
    // Prints the keys of this group in map order; the parent's entries are not included.
    for (const auto& entry : map_)
        qDebug() << entry.first;
    qDebug().noquote() << rule;
}

} // namespace Qvx
