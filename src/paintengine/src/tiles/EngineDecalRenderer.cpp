/*
 * Fills the UV footprints of mesh triangles with flat colours in the owner's draw target.
 * Triangles go into the mesh's element stream, and neighbouring ranges of one colour become one
 * batch. Nothing reaches the target until a flush, which opens the target and builds the GL state
 * the first time, keeps using them later, and draws the batches in the order they were added. The
 * owner sets the colour before handing over triangles, because a batch keeps the colour current at
 * that moment. Destruction flushes what is left, so the owner and mesh must outlive the renderer.
 */
#include "paintengine/src/tiles/EngineDecalRenderer.h"

#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglProgram.h"
#include "oglutils/src/OglProgramCache.h"
#include "paintengine/src/core/EngineProgramText.h"
#include "paintengine/src/core/EngineRenderContext.h"
#include "paintengine/src/mirrors/EngineMeshBuffers.h"
#include "paintengine/src/mirrors/EngineMeshCache.h"
#include "paintengine/src/tiles/EngineTileRendererSingleBase.h"

#include <algorithm>

namespace Qvx::PaintEngine {

namespace {

// The UV attribute at its mesh semantic, so that the mesh's vertex layout feeds it.
const OglUtils::OglAttributeEntry kAttributes[] = { { 6, "auv" }, { 0, nullptr } };

bool contains(const EngineRect& outer, const EngineRect& inner)
{
    return inner.isEmpty()
        || (inner.x0 >= outer.x0 && inner.y0 >= outer.y0 && inner.x1 <= outer.x1 && inner.y1 <= outer.y1);
}

} // namespace

std::string EngineDecalRenderer::vertexText()
{
    return std::string(ProgramText::kVersionHeader) + ProgramText::kVertexPrelude
        + "QVX_IN(vec2,auv) \n"
          "uniform vec4 upostr; \n"
          "void main() \n"
          "{ \n"
          "gl_Position = vec4(auv*upostr.xy + upostr.zw, 0.0, 1.0); \n"
          "} \n";
}

std::string EngineDecalRenderer::fragmentText()
{
    return std::string(ProgramText::kVersionHeader) + ProgramText::kFragmentPrelude
        + "uniform vec4 ucolor; \n"
          "void main() \n"
          "{ \n"
          "ocolor0 = ucolor; \n"
          "} \n";
}

// The scale stretches the surface so that the drawn part spans clip space, and the offset moves
// that part's corner to -1. For a 1024 wide surface with x 256 to 512 drawn, the scale is 8 and
// the offset -3, so u = 0.25 lands on -1 and u = 0.5 on 1.
std::array<float, 4> EngineDecalRenderer::upostr(int32_t width, int32_t height, const EngineRect& drawn)
{
    const float w = float(drawn.width());
    const float h = float(drawn.height());
    return { 2.f * float(width) / w, 2.f * float(height) / h, -2.f * float(drawn.x0) / w - 1.f,
        -2.f * float(drawn.y0) / h - 1.f };
}

EngineDecalRenderer::EngineDecalRenderer(
    EngineTileRendererSingleBase& owner, EngineMeshCache& mesh, EngineTextureSetContext* context)
    : EngineDecalConsumerBase(context)
    , renderContext_(owner.renderContext)
    , owner_(&owner)
    , mesh_(&mesh)
    , coverage_(&owner.roi)
{
}

EngineDecalRenderer::~EngineDecalRenderer()
{
    if (!batches_.empty() && !coverage_->isEmpty())
        flush(false);
    batches_.clear();
    // The vertex array is bound again because flush leaves none bound, and both the attribute
    // setup and the element buffer binding are recorded in it. They are let go before it is
    // deleted.
    if (drawSetUp_) {
        glUseProgram(0);
        glBindVertexArray(vertexArray_);
        attributes_ = boost::none;
        if (stream_)
            stream_->bindBuffer(0);
        glBindVertexArray(0);
        glDeleteVertexArrays(1, &vertexArray_);
    }
    stream_ = boost::none;
    cursor_ = boost::none;
}

void EngineDecalRenderer::consume(const uint32_t* triangles, uint32_t count)
{
    appendTriangles(triangles, count);
}

OglUtils::OglStreamRange EngineDecalRenderer::appendTriangles(const uint32_t* triangles, uint32_t count)
{
    if (count == 0)
        return {};
    EngineMeshStampGeometry& geometry = mesh_->stampGeometry();
    if (!stream_)
        stream_.emplace(geometry.elementStream());
    // A range larger than the whole ring goes in pieces, each drawn before the next overwrites it.
    const uint32_t capacity = uint32_t(std::min<uint64_t>(geometry.elementStreamByteSize() / 12, UINT32_MAX));
    OglUtils::OglStreamRange whole { stream_->stream().end(), stream_->stream().end() };
    // One triangle takes 12 bytes. With room for 1000 triangles in the ring, 2500 go as 1000, 1000
    // and 500, and a forced flush draws the pending batches whenever the next piece does not fit.
    // The returned range runs from the first piece to the last, so after such a split its start
    // may already be overwritten, which reuseRange checks.
    for (uint32_t done = 0; done < count;) {
        const uint32_t piece = std::min(count - done, capacity);
        if (stream_->remaining() / 12 < piece)
            flush(true);
        const OglUtils::OglStreamRange range
            = writeStampTriangles(*stream_, geometry, triangles + done, piece, coverage_);
        if (done == 0)
            whole.begin = range.begin;
        whole.end = range.end;
        addBatch(range);
        done += piece;
    }
    return whole;
}

bool EngineDecalRenderer::reuseRange(const OglUtils::OglStreamRange& range)
{
    // Streaming marks the region mask, so a reused range adds no marks of its own.
    if (range.isEmpty() || !stream_ || !stream_->stream().isLive(range))
        return false;
    addBatch(range);
    return true;
}

void EngineDecalRenderer::addBatch(const OglUtils::OglStreamRange& range)
{
    if (range.isEmpty())
        return;
    // Only the last batch can grow, which keeps the drawing order: bytes 0 to 120 followed by 120
    // to 240 in the same colour become one batch of 0 to 240, while a colour change or a gap
    // starts another.
    if (!batches_.empty() && batches_.back().colour == colour && batches_.back().end == range.begin) {
        batches_.back().end = range.end;
        return;
    }
    batches_.push_back({ colour, range.begin, range.end });
}

EngineRect EngineDecalRenderer::wantedRect(bool forced) const
{
    const EngineTileRect tile0 = owner_->drawTarget().tileRect(0, 0);
    return forced ? EngineRect::make(0, 0, tile0.width, tile0.height) : coverage_->markedBoundsAll();
}

void EngineDecalRenderer::bindTarget()
{
    renderContext_->bindRenderTarget(cursor_->targetTexture(), states_);
}

void EngineDecalRenderer::flush(bool forced)
{
    if (batches_.empty())
        return;
    const uint32_t options = forced ? uint32_t(EngineTileRendererSingleBase::WholeTarget) : 0u;
    OglUtils::OglContextData& gl = *renderContext_->glState();
    if (!drawSetUp_) {
        if (stream_)
            stream_->bindBuffer(0);
        owner_->openTarget(cursor_, options);
        // Without a target tile the pending triangles are dropped, and drawSetUp_ stays false, so
        // the next flush tries to open the target again and the destructor has no vertex array to
        // delete.
        if (!cursor_ || !cursor_->tile()) {
            batches_.clear();
            return;
        }
        states_ = OglUtils::OglStates {};
        bindTarget();
        program_ = renderContext_->programs().program(vertexText(), fragmentText(), kAttributes);
        colourLocation_ = glGetUniformLocation(program_->id(), "ucolor");
        upostrLocation_ = glGetUniformLocation(program_->id(), "upostr");
        glGenVertexArrays(1, &vertexArray_);
        glBindVertexArray(vertexArray_);
        attributes_.emplace(mesh_->meshBuffers().mesh()->vertices(), program_->attributeLocations());
        drawSetUp_ = true;
        cursor_->setViewport(states_);
        // Applied before the clear because a GL clear obeys the scissor and colour mask in force.
        gl.setStates(states_);
        if (owner_->targetWasEmpty())
            gl.clear({ 0.f, 0.f, 0.f, 0.f }, 1.f, GL_COLOR_BUFFER_BIT);
    } else {
        // The draw goes on in the open target; it grows when the triangles reach beyond it, keeping what it
        // holds, and the storage it gains starts transparent.
        glBindVertexArray(vertexArray_);
        if (!contains(cursor_->destRect(), wantedRect(forced))) {
            owner_->openTarget(cursor_, options);
            if (!cursor_->tile()) {
                batches_.clear();
                glBindVertexArray(0);
                return;
            }
        }
        bindTarget();
        cursor_->setViewport(states_);
        gl.setStates(states_);
        owner_->commitTouchedPages();
    }
    glUseProgram(program_->id());
    const EngineTileGrid grid = owner_->tileGrid();
    // Computed for each flush because the drawn rectangle may have grown since the last one, which
    // changes both scale and offset.
    const std::array<float, 4> p
        = upostr(grid.columns * grid.tileWidth, grid.rows * grid.tileHeight, cursor_->destRect());
    glUniform4f(upostrLocation_, p[0], p[1], p[2], p[3]);
    // The element buffer is bound into this renderer's vertex array.
    stream_->bindBuffer(0);
    for (const Batch& b : batches_) {
        glUniform4f(colourLocation_, b.colour[0], b.colour[1], b.colour[2], b.colour[3]);
        drawStreamRange(*stream_, { b.begin, b.end });
        ++batchesDrawn_;
    }
    batches_.clear();
    stream_->restart();
    glBindVertexArray(0);
}

} // namespace Qvx::PaintEngine
