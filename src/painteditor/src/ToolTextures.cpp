/*
 * Chooses which sources of the current tool to show, has a sampler render them to textures and
 * hands out the results. updateFromTool picks one source for each of three slots (main,
 * transparency, stencil), and a slot is sampled again only when its key or its source's content
 * hash has changed. Results may come at once or later from another thread; a generation number
 * decides whether a late one still counts. The getters read the slots on the owner's thread and
 * fall back to the 1 x 1 textures made by resetTextures while a slot has no result.
 */
#include "painteditor/src/ToolTextures.h"

#include "data/src/HashVisitor.h"
#include "datautils/src/DataExceptionLog.h"
#include "datautils/src/DataHelpers.h"
#include "datautils/src/ToolPresenter.h"
#include "k7applicationstate/src/K7AppState.h"
#include "oglutils/src/OglInclude.h"
#include "painteditor/src/IToolTextureSampler.h"
#include "painteditor/src/ViewerSettingsData.h"

#include <QPointer>
#include <QThread>
#include <array>
#include <cmath>

namespace Qvx {

namespace {

const LogChannel& channel()
{
    static const LogChannel name = QStringLiteral("Tool Textures");
    return name;
}

// What a slot samples its source for: a channel type (all bits in a mask), or the tool's transparency or
// stencil source.
struct ChannelKey
{
    enum Kind
    {
        Channel,
        Transparency,
        Stencil,
    };
    Kind kind = Channel;
    uint32_t channelType = 0;

    // Transparency and stencil sources are not tied to a channel type, so they are sampled with
    // all bits set.
    uint32_t sampledChannels() const { return kind == Channel ? channelType : 0xFFFFFFFFu; }
    friend bool operator==(const ChannelKey& a, const ChannelKey& b)
    {
        return a.kind == b.kind && a.channelType == b.channelType;
    }
};

// An invalid source hashes to 0, which is also a slot's starting value, so giving an empty slot no
// source under the same key counts as no change.
uint64_t sourceHash(const Object& source)
{
    return source.isValid() ? contentHash(source, { QStringLiteral("*/uid") }, 1) : 0;
}

// Rounds up to the next power of two: 256 gives 8, 300 gives 9, and 1 or less gives 0. The limit
// of 30 keeps the shift within a signed int.
int log2Ceil(int value)
{
    int bits = 0;
    while ((1 << bits) < value && bits < 30)
        ++bits;
    return bits;
}

} // namespace

struct ToolTextureSlot
{
    // Shown until a sampled texture exists, and again once the source goes away.
    ToolTexture fallback;
    ToolTexture texture;
    Object source;
    ChannelKey channel;
    uint64_t sourceHash = 0;
    // Stamped on each request: a result for an older one is dropped.
    uint64_t generation = 0;

    OglUtils::OglTexture shown() const
    {
        if (texture)
            return *texture;
        // Before resetTextures has run there is no fallback either, and the caller gets a
        // default-constructed texture.
        return fallback ? *fallback : OglUtils::OglTexture {};
    }
};

struct ToolTextures::Impl_
{
    ToolTextures* owner = nullptr;
    IToolTextureSampler* sampler = nullptr;
    Object viewerSettings;
    std::array<ToolTextureSlot, 3> entries; // main, transparency, stencil

    void store(ToolTextureSlot& slot, uint64_t generation, ToolTexture texture, bool notify)
    {
        if (generation != slot.generation)
            return; // a newer request went out since
        slot.texture = std::move(texture);
        if (notify)
            emit owner->toolTextureChanged();
    }

    // Records the new key and hash before sampling, so the same request is not sent twice while a
    // result is pending. Until that result arrives, the slot goes on showing its previous texture.
    void update(
        ToolTextureSlot& slot, const Object& stack, const Object& source, const ChannelKey& key, bool stencilSize)
    {
        const uint64_t hash = sourceHash(source);
        if (key == slot.channel && hash == slot.sourceHash)
            return;
        slot.sourceHash = hash;
        slot.source = source;
        slot.channel = key;
        // Raised even when there is nothing to sample, so a result still on its way for the
        // previous source cannot refill a cleared slot.
        const uint64_t generation = ++slot.generation;
        if (!source.isValid() || !sampler) {
            slot.texture.reset();
            return;
        }
        ToolTextureRequest request;
        request.source = source;
        request.stack = stack;
        request.channelTypes = key.sampledChannels();
        std::tie(request.log2Width, request.log2Height) = sampleSize(stencilSize, sampler->thumbnailSize());
        QPointer<ToolTextures> guard(owner);
        // Points into the array inside Impl_, whose address is stable but which lives only as long
        // as the owner. That is why the callback tests the guard before it touches target or self.
        ToolTextureSlot* target = &slot;
        Impl_* self = this;
        const std::optional<ToolTexture> ready
            = sampler->sample(request, [guard, target, self, generation](ToolTexture texture) {
                  if (!guard)
                      return;
                  if (QThread::currentThread() == guard->thread()) {
                      self->store(*target, generation, std::move(texture), true);
                      return;
                  }
                  // The getters read the entries on the owner's thread: the result goes there first.
                  QMetaObject::invokeMethod(
                      guard.data(),
                      [guard, target, self, generation, texture = std::move(texture)]() mutable {
                          if (guard)
                              self->store(*target, generation, std::move(texture), true);
                      },
                      Qt::QueuedConnection);
              });
        // An immediate result is stored without the signal: the caller is still inside
        // updateFromTool and can read the getters when it returns.
        if (ready)
            store(slot, generation, *ready, false);
    }

    // 0 for the solo display, else the material or map mode; the displayed solo channel.
    std::pair<int, uint32_t> display() const
    {
        if (!viewerSettings.isValid())
            return { int(Material), 0u };
        return QVX_READ_OR(channel(), std::make_pair(int(Material), 0u), [&] {
            const int mode = int(viewerSettings.getPrimitive("currentMode").uint32Value());
            uint32_t displayed = 0;
            // The array may be too short to hold an entry for the solo mode; the displayed channel
            // then stays 0.
            if (viewerSettings.arraySize("perModeData") > size_t(Solo)) {
                const Object solo = viewerSettings.getObjectAt("perModeData", Solo);
                if (solo.isValid())
                    displayed = solo.getPrimitive("channelType").uint32Value();
            }
            return std::make_pair(mode, displayed);
        }());
    }
};

ToolTextures::ToolTextures(const Object& viewerSettings, IToolTextureSampler* sampler, QObject* parent)
    : QObject(parent)
    , impl_(std::make_unique<Impl_>())
{
    impl_->owner = this;
    impl_->sampler = sampler;
    impl_->viewerSettings = viewerSettings;
    // These keys match the ones updateFromTool uses for a brush tool, so a first tool without
    // these sources requests nothing.
    impl_->entries[1].channel = { ChannelKey::Transparency, 0 };
    impl_->entries[2].channel = { ChannelKey::Stencil, 0 };
}

ToolTextures::~ToolTextures() = default;

void ToolTextures::setViewerSettings(const Object& viewerSettings)
{
    impl_->viewerSettings = viewerSettings;
}

// Returns exponents, not pixels: a stencil asks for 2048 x 2048 (2 to the 11th), while a 256 x 200
// thumbnail gives (8, 8), that is 256 x 256.
std::pair<int, int> ToolTextures::sampleSize(bool usesStencil, const QSize& thumbnail)
{
    if (usesStencil)
        return { 11, 11 };
    return { log2Ceil(thumbnail.width()), log2Ceil(thumbnail.height()) };
}

void ToolTextures::updateFromTool(const Object& tool)
{
    Impl_& d = *impl_;
    const ToolPresenter presenter(tool);
    const K7AppState* state = K7AppState::instance();
    const Object stack = state ? state->editedStack() : Object();
    if (!presenter.isValid() || !presenter.isBrushTool()) {
        // The invalid source empties each slot. For the last two the key also differs from their
        // usual one, so they are evaluated afresh when a brush tool returns.
        d.update(d.entries[0], stack, Object(), { ChannelKey::Channel, 0 }, false);
        d.update(d.entries[1], stack, Object(), { ChannelKey::Channel, 0 }, false);
        d.update(d.entries[2], stack, Object(), { ChannelKey::Channel, 0 }, false);
        return;
    }
    const bool usesStencil = presenter.toolType() == ToolPresenter::Projection || presenter.hasSourceStencil();
    const uint32_t stackChannels
        = stack.isValid() ? QVX_READ_OR(channel(), 0u, uint32_t(stackChannelTypes(stack))) : 0u;
    const auto [mode, displayed] = d.display();
    const Object target = state ? state->editionTarget() : Object();
    const int location = target.isValid() ? editionLocation(target) : 0;
    const bool inMask = location == 3 || location == 4;

    Object source;
    uint32_t channelType = 0;
    // A mask has no separate channel types, so the tool's first source serves for all bits. With
    // no source at all, the main slot is cleared.
    if (inMask) {
        channelType = 0xFFFFFFFFu;
        const ObjectSlot::ObjectRange sources = presenter.sources();
        if (sources.first != sources.second)
            source = *sources.first;
    } else {
        // The displayed channel decides only in solo mode, and not when that channel is the mask;
        // otherwise the tool's default material channel is tried first.
        const uint32_t c
            = (mode != Solo || displayed == MaskChannel) ? uint32_t(presenter.defaultMaterialChannelType()) : displayed;
        channelType = c;
        if (c & stackChannels)
            source = presenter.sourceForChannels(int(c));
        // Solo mode accepts no substitute, since another channel's source would misrepresent the
        // one on display.
        if (!source.isValid() && mode != Solo) {
            // With stack channels 7 and c equal to 1, the XOR leaves 6, so types 2 and 4 are tried
            // in that order until one has a source.
            const uint32_t others = c ^ stackChannels;
            for (int bit = 0; bit < 32 && !source.isValid(); ++bit) {
                const uint32_t type = 1u << bit;
                if (!(others & type))
                    continue;
                // The key has to name the channel actually sampled, because mainChannel reports it
                // to callers.
                channelType = type;
                source = presenter.sourceForChannels(int(type));
            }
        }
    }
    d.update(d.entries[0], stack, source, { ChannelKey::Channel, channelType }, usesStencil);
    d.update(d.entries[1], stack, presenter.sourceTransparent(), { ChannelKey::Transparency, 0 }, usesStencil);
    d.update(d.entries[2], stack, presenter.sourceStencil(), { ChannelKey::Stencil, 0 }, usesStencil);
}

// Needs a current GL context, as does the release of the last reference to each texture, because
// the deleter calls glDeleteTextures.
void ToolTextures::resetTextures()
{
    auto make = [](const std::array<uint8_t, 4>& rgba) {
        auto texture
            = std::shared_ptr<OglUtils::OglTexture>(new OglUtils::OglTexture { OglUtils::createTexture(GL_TEXTURE_2D),
                                                        { 1, 1, OglUtils::OglTextureDesc::Immutable, GL_RGBA8 } },
                [](OglUtils::OglTexture* t) {
                    glDeleteTextures(1, &t->id);
                    delete t;
                });
        texture->setTextureData(rgba.data(), GL_RGBA);
        return ToolTexture(texture);
    };
    // Main and transparency share one opaque black texture, which is deleted once neither refers
    // to it any more; the stencil falls back to white.
    const ToolTexture black = make({ 0, 0, 0, 255 });
    impl_->entries[0].fallback = black;
    impl_->entries[1].fallback = black;
    impl_->entries[2].fallback = make({ 255, 255, 255, 255 });
}

OglUtils::OglTexture ToolTextures::mainTexture() const
{
    return impl_->entries[0].shown();
}

OglUtils::OglTexture ToolTextures::transparencyTexture() const
{
    return impl_->entries[1].shown();
}

OglUtils::OglTexture ToolTextures::stencilTexture() const
{
    return impl_->entries[2].shown();
}

// Gives 0 while the fallback is shown, so callers can tell it from a sampled channel; in a mask
// the value has all bits set.
uint32_t ToolTextures::mainChannel() const
{
    const ToolTextureSlot& slot = impl_->entries[0];
    return slot.texture ? slot.channel.channelType : 0u;
}

} // namespace Qvx
