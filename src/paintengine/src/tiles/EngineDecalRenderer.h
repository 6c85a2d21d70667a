#pragma once

// Turns the mesh triangles that decal hits cover into pixels: every triangle handed over fills its UV
// footprint in the owning renderer's draw target with one flat colour. Triangles are streamed into the
// mesh's element stream (marking their UV blocks in the owner's region mask) and drawn in batches of equal
// colour at a flush: when the stream fills up, and once more when the renderer is destroyed.
//
// One renderer lives for one render of its owner, on the engine thread with the engine's context current.

#include "oglutils/src/OglMesh.h"
#include "oglutils/src/OglStates.h"
#include "oglutils/src/OglStreamBuffer.h"
#include "paintengine/src/core/EngineRect.h"
#include "paintengine/src/strokes/EngineStampTriangles.h"
#include "paintengine/src/tiles/EngineTileWriteCursor.h"

#include <array>
#include <boost/container/small_vector.hpp>
#include <boost/optional.hpp>
#include <cstdint>
#include <string>

namespace Qvx::OglUtils {
class OglProgram;
}

namespace Qvx::PaintEngine {

class EngineMeshCache;
class EngineRenderContext;
class EngineTextureSetContext;
class EngineTileRendererSingleBase;

// What a decal hit's consumers hand their triangles to. The render context is the texture set whose mesh
// the hits pick from (null: hits emit nothing).
class EngineDecalConsumerBase
{
public:
    explicit EngineDecalConsumerBase(EngineTextureSetContext* context = nullptr)
        : context_(context)
    {
    }
    virtual ~EngineDecalConsumerBase() = default;
    EngineDecalConsumerBase(const EngineDecalConsumerBase&) = delete;
    EngineDecalConsumerBase& operator=(const EngineDecalConsumerBase&) = delete;
    // Takes `count` triangle numbers of the mesh; the list is valid during the call only.
    virtual void consume(const uint32_t* triangles, uint32_t count) = 0;
    EngineTextureSetContext* renderContext() const { return context_; }

protected:
    void setRenderContext(EngineTextureSetContext* context) { context_ = context; }

private:
    EngineTextureSetContext* context_;
};

class EngineDecalRenderer : public EngineDecalConsumerBase
{
public:
    // Triangles of one colour lying back to back in the element stream, in stream bytes.
    struct Batch
    {
        std::array<float, 4> colour;
        uint64_t begin = 0;
        uint64_t end = 0;
    };

    // Draws into `owner`'s draw target, marking its region mask, with the triangles of `mesh`; `context` is
    // the texture set the hits it is handed to pick from.
    EngineDecalRenderer(
        EngineTileRendererSingleBase& owner, EngineMeshCache& mesh, EngineTextureSetContext* context = nullptr);
    // Draws what is pending (over the marked blocks), then unbinds what the draw set up.
    ~EngineDecalRenderer() override;
    EngineDecalRenderer(const EngineDecalRenderer&) = delete;
    EngineDecalRenderer& operator=(const EngineDecalRenderer&) = delete;

    void consume(const uint32_t* triangles, uint32_t count) override;
    // The same, returning where the triangles now lie in the element stream.
    OglUtils::OglStreamRange appendTriangles(const uint32_t* triangles, uint32_t count);
    // Draws a range streamed before in the current colour without streaming it again; false when the stream
    // has overwritten it since (the caller then appends the triangles again).
    bool reuseRange(const OglUtils::OglStreamRange& range);
    // Draws every pending batch. `forced` (a full stream) draws over the whole target, else over the blocks
    // the streamed triangles marked.
    void flush(bool forced);

    const boost::container::small_vector<Batch, 8>& batches() const { return batches_; }
    // Batches drawn so far (one draw of the stream range each).
    uint32_t batchesDrawn() const { return batchesDrawn_; }

    // Maps UV [0, 1] over a surface of width x height pixels onto the clip space of `drawn` (surface pixels):
    // (2W / w, 2H / h, -2 x0 / w - 1, -2 y0 / h - 1) with w, h the drawn rectangle's size.
    static std::array<float, 4> upostr(int32_t width, int32_t height, const EngineRect& drawn);
    static std::string vertexText();
    static std::string fragmentText();

    // The colour of the triangles handed over next; set by the owner before each hit.
    std::array<float, 4> colour { { 0.f, 0.f, 0.f, 0.f } };

private:
    void addBatch(const OglUtils::OglStreamRange& range);
    void bindTarget();
    EngineRect wantedRect(bool forced) const;

    EngineRenderContext* renderContext_;
    EngineTileRendererSingleBase* owner_;
    EngineMeshCache* mesh_;
    boost::optional<EngineTileWriteCursor> cursor_;
    boost::optional<EngineStampsElementStream> stream_;
    bool drawSetUp_ = false;
    OglUtils::OglStates states_;
    OglUtils::OglProgram* program_ = nullptr;
    GLint colourLocation_ = -1;
    GLint upostrLocation_ = -1;
    GLuint vertexArray_ = 0;
    boost::optional<OglUtils::OglVertexAttribBinder> attributes_;
    boost::container::small_vector<Batch, 8> batches_;
    EngineStampsCoverageMask* coverage_;
    uint32_t batchesDrawn_ = 0;
};

} // namespace Qvx::PaintEngine
