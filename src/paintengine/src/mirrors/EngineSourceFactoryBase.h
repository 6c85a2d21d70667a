#pragma once

// The renderer side of every source: the renderers it made, oldest first, each reused by any later request it
// says it matches. A source whose renderers never match (bitmaps, references, one per stamp through procedural
// inputs) makes one per request; so that such lists stay bounded by one frame's requests, the renderers that
// could never be handed out again and that no consumer holds are freed when the frame ends (the source render
// cache's endFrame). A change of the source deletes all of them.
//
// The stamps node reaches a source through weak links (the base is an IntrusiveWeakObject) and asks it with a
// request key for the tile renderer that draws it per stamp (`renderer`); sources without one answer null.
//
// Engine thread only; the list of sources with renderers made this frame belongs to that thread.

#include "paintengine/src/core/IntrusiveWeakObject.h"
#include "paintengine/src/mirrors/EngineSourceRendererBase.h"
#include "paintengine/src/mirrors/EngineSourceRequest.h"

#include <array>
#include <boost/intrusive/list.hpp>
#include <cstdint>
#include <list>
#include <memory>

namespace Qvx::PaintEngine {

class EngineTileRendererBase;

// Five integers that say what kind of render a stamps renderer wants of a source.
struct EngineSourceRequestKey
{
    std::array<int32_t, 5> values {};

    bool operator==(const EngineSourceRequestKey& o) const { return values == o.values; }
};

class EngineSourceFactoryBase : public Qvx::IntrusiveWeakObject
{
public:
    using FrameHook = boost::intrusive::list_member_hook<boost::intrusive::link_mode<boost::intrusive::auto_unlink>>;

    EngineSourceFactoryBase() = default;
    // Deletes every renderer.
    ~EngineSourceFactoryBase() override;

    // True only for the plain uniform source (paint actions then draw the channel with a colourise node).
    virtual bool isPlainUniform() const { return false; }
    // A new renderer for the request, or null (the base makes none).
    virtual std::unique_ptr<EngineSourceRendererBase> createRenderer(const EngineSourceRequest& request);
    // The stamps renderer's tile renderer for the key, owned by the source; null when it draws nothing for it.
    virtual EngineTileRendererBase* renderer(const EngineSourceRequestKey& key);

    // The first listed renderer that matches, else a new one appended (nothing stored when none is made).
    EngineSourceRendererBase* getRenderer(const EngineSourceRequest& request);
    void clearRenderers();
    // Frees the renderers that no consumer holds and that do not match the request they were made for.
    void releaseUnreusableRenderers();
    // Of every source that made a renderer since the last call.
    static void releaseFrameRenderers();

    std::size_t rendererCount() const { return renderers_.size(); }

    // Names other parts of the engine use for the same operations.
    bool isUniform() const { return isPlainUniform(); }
    EngineSourceRendererBase* findOrCreate(const EngineSourceRequest& request) { return getRenderer(request); }

    FrameHook frameHook;

private:
    struct Made
    {
        std::unique_ptr<EngineSourceRendererBase> renderer;
        EngineSourceRequest request;
    };
    std::list<Made> renderers_;
};

} // namespace Qvx::PaintEngine
