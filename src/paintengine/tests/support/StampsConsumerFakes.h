#pragma once

// Stand-ins for what the stamp consumers drive until the stamp drawing and mesh code exists: a host with a
// real one-surface draw target, a UV drawer that fills each stamp's square with 1.0 from the stream buffer,
// and a mesh-space stamp list over a fake mesh of cells whose triangle sets are the cells a stamp's centre
// falls in. The later stamp-drawing and mesh-cache code replaces them.
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglInclude.h"
#include "oglutils/src/OglStates.h"
#include "oglutils/src/OglStreamBuffer.h"
#include "paintengine/src/core/EngineRenderContext.h"
#include "paintengine/src/core/EngineSurfacePool.h"
#include "paintengine/src/core/EngineTiledSurface.h"
#include "paintengine/src/strokes/EngineRoiBlockMask.h"
#include "paintengine/src/strokes/EngineStampDrawers.h"
#include "paintengine/src/strokes/EngineStampPageList.h"
#include "paintengine/src/strokes/EngineStampsConsumerHost.h"
#include "paintengine/src/strokes/EngineStampsConsumerRoi3D.h"
#include "paintengine/src/strokes/EngineStampsRenderContext.h"
#include "paintengine/src/tiles/EngineTileWriteCursor.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace Qvx::PaintEngine::Test {

// Fills the square of every stamp of a run with 1.0 (its side a fraction of the output's width on both axes),
// reading the items from the run's stream range.
class FakeStampDrawerUV : public EngineStampDrawerUV
{
public:
    FakeStampDrawerUV(EngineStampsRenderContext& context, std::vector<EngineStampRunUV>* drawn)
        : context_(context)
        , drawn_(drawn)
    {
        program_ = link();
        glGenVertexArrays(1, &vao_);
    }
    ~FakeStampDrawerUV() override
    {
        glDeleteVertexArrays(1, &vao_);
        glDeleteProgram(program_);
    }

    void drawRun(EngineStreamBinderSlot& binder, const EngineStampRunUV& run) override
    {
        drawn_->push_back(run);
        EngineTileWriteCursor* target = context_.outputTarget;
        if (!target || !binder || run.count() == 0)
            return;
        OglUtils::OglStates states;
        context_.renderContext->bindRenderTarget(target->targetTexture(), states);
        target->setViewport(states);
        context_.renderContext->glState()->setStates(states);
        glUseProgram(program_);
        const EngineTileGrid& grid = target->output()->grid();
        glUniform2f(glGetUniformLocation(program_, "uoutsize"), float(grid.columns * grid.tileWidth),
            float(grid.rows * grid.tileHeight));
        // The viewport covers the cursor's destination, in the frame of its tile.
        const EngineVec2i origin = target->tileRect().pixelOrigin();
        const EngineRect& dest = target->destRect();
        glUniform4f(glGetUniformLocation(program_, "uviewport"), float(origin.x + dest.x0), float(origin.y + dest.y0),
            float(dest.width()), float(dest.height()));
        OglUtils::OglStreamBuffer& stream = binder->stream();
        glBindVertexArray(vao_);
        glBindBuffer(GL_ARRAY_BUFFER, stream.buffer());
        // Across the ring's end the run is drawn in two pieces.
        const uint64_t offset = stream.ringOffset(run.begin);
        const uint64_t firstCount = std::min(run.count(), (stream.capacity() - offset) / 32);
        drawPiece(offset, firstCount);
        if (firstCount < run.count())
            drawPiece(0, run.count() - firstCount);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindVertexArray(0);
        glUseProgram(0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

private:
    void drawPiece(uint64_t offset, uint64_t count)
    {
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<const void*>(offset + 16));
        glVertexAttribPointer(1, 1, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<const void*>(offset + 24));
        glVertexAttribDivisor(0, 1);
        glVertexAttribDivisor(1, 1);
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, GLsizei(count));
    }
    static GLuint compile(GLenum kind, const char* text)
    {
        const GLuint s = glCreateShader(kind);
        glShaderSource(s, 1, &text, nullptr);
        glCompileShader(s);
        return s;
    }
    static GLuint link()
    {
        const GLuint vs = compile(GL_VERTEX_SHADER,
            "#version 330\n"
            "layout(location = 0) in vec2 aposition;\n"
            "layout(location = 1) in float asize;\n"
            "uniform vec2 uoutsize;\n"
            "uniform vec4 uviewport;\n"
            "void main() {\n"
            "  vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));\n"
            "  vec2 p = aposition * uoutsize + (corner - 0.5) * asize * uoutsize.x;\n"
            "  gl_Position = vec4((p - uviewport.xy) / uviewport.zw * 2.0 - 1.0, 0.0, 1.0);\n"
            "}\n");
        const GLuint fs = compile(GL_FRAGMENT_SHADER,
            "#version 330\n"
            "out vec4 ocolor;\n"
            "void main() { ocolor = vec4(1.0); }\n");
        const GLuint p = glCreateProgram();
        glAttachShader(p, vs);
        glAttachShader(p, fs);
        glLinkProgram(p);
        glDeleteShader(vs);
        glDeleteShader(fs);
        return p;
    }

    EngineStampsRenderContext& context_;
    std::vector<EngineStampRunUV>* drawn_;
    GLuint program_ = 0;
    GLuint vao_ = 0;
};

// A mesh of 4 x 4 cells over x, y in [0, 1): the triangle set under a stamp is the cell of its centre, whose
// blocks are the matching quarter-by-quarter part of the mask. A stamp item's box is its translation
// (transform[12..14]) widened by transform[0] on every axis. The reference volume is 1.
struct FakeMesh
{
    int version = 1;
    int queries = 0;
    int markings = 0;
};

class FakeStampList3D : public EngineMeshStampList
{
public:
    explicit FakeStampList3D(FakeMesh* mesh)
        : mesh_(mesh)
        , version_(mesh->version)
    {
    }
    bool belongsToMesh() const override { return version_ == mesh_->version; }
    EngineStampBox3D stampBox(EngineStampPage3D* page, uint64_t index) const override
    {
        const float* t = page->items()[index].transform;
        EngineStampBox3D box;
        for (int a = 0; a < 3; ++a) {
            box.minimum[a] = t[12 + a] - t[0];
            box.maximum[a] = t[12 + a] + t[0];
        }
        box.page = page;
        box.index = index;
        return box;
    }
    bool acceptsQuery(const EngineStampBox3D& box) const override { return box.volume() <= 0.2f; }
    void add(EngineRoiStampAddContext& context, const EngineStampBox3D& box) override
    {
        ++mesh_->queries;
        const float cx = (box.minimum[0] + box.maximum[0]) / 2.f;
        const float cy = (box.minimum[1] + box.maximum[1]) / 2.f;
        const int cellX = std::clamp(int(std::floor(cx * 4.f)), 0, 3);
        const int cellY = std::clamp(int(std::floor(cy * 4.f)), 0, 3);
        const int64_t set = cellY * 4 + cellX;
        if (set != *context.markedSetId) {
            ++mesh_->markings;
            EngineRoiBlockMask& m = *context.roiMask;
            m.setRect(cellX * m.columns / 4, cellY * m.rows / 4, (cellX + 1) * m.columns / 4, (cellY + 1) * m.rows / 4);
            *context.markedSetId = set;
        }
        nodes.push_back({ box.page, box.index, set });
    }
    uint64_t nodeCount() const override { return nodes.size(); }
    int64_t firstPageSerial() const override { return nodes.empty() ? -1 : int64_t(nodes.front().page->age); }
    void clear() override { nodes.clear(); }

    struct Node
    {
        EngineStampPage3D* page;
        uint64_t index;
        int64_t set;
    };
    std::vector<Node> nodes;

private:
    FakeMesh* mesh_;
    int version_;
};

class FakeStampDrawer3D : public EngineStampDrawer3D
{
public:
    explicit FakeStampDrawer3D(std::vector<std::string>* log, EngineStampsRenderContext& context)
        : log_(log)
        , context_(context)
    {
    }
    void drawList(EngineStreamBinderSlot&, EngineMeshStampList& list) override
    {
        log_->push_back("list " + std::to_string(list.nodeCount()) + (context_.outputTarget ? "" : " no target"));
    }
    void drawStamp(EngineStreamBinderSlot&, const EngineStampItem3D& item) override
    {
        log_->push_back("stamp " + std::to_string(item.seed) + (context_.outputTarget ? "" : " no target"));
    }

private:
    std::vector<std::string>* log_;
    EngineStampsRenderContext& context_;
};

class FakeStampDrawing : public EngineStampDrawing
{
public:
    std::unique_ptr<EngineStampDrawerUV> createDrawerUV(EngineStampsRenderContext& context) override
    {
        ++drawersUV;
        return std::make_unique<FakeStampDrawerUV>(context, &runsDrawn);
    }
    std::unique_ptr<EngineStampDrawer3D> createDrawer3D(EngineStampsRenderContext& context) override
    {
        return std::make_unique<FakeStampDrawer3D>(&log3D, context);
    }
    std::unique_ptr<EngineMeshStampList> createStampList3D(EngineStampsRenderContext&) override
    {
        return std::make_unique<FakeStampList3D>(&mesh);
    }
    uint64_t stampsDrawn() const
    {
        uint64_t n = 0;
        for (const EngineStampRunUV& run : runsDrawn)
            n += run.count();
        return n;
    }

    int drawersUV = 0;
    std::vector<EngineStampRunUV> runsDrawn;
    std::vector<std::string> log3D;
    FakeMesh mesh;
};

// A stamps renderer reduced to what the consumers use: a draw target of one surface over the whole output
// (image mode, like a renderer's scratch surface), its region mask and grid, and a record of the calls.
class FakeStampsHost : public EngineStampsConsumerHost
{
public:
    FakeStampsHost(EngineRenderContext* context, EngineSurfacePool* pool, EngineTileGrid grid, GLenum format)
        : context_(context)
        , grid_(grid)
        , target(
              pool, 0, descOf(uint32_t(grid.columns * grid.tileWidth), uint32_t(grid.rows * grid.tileHeight), format))
    {
        resetRoi();
    }
    // A fresh region for one render, as a renderer has.
    void resetRoi()
    {
        const int32_t edge = std::max(grid_.tileWidth, grid_.tileHeight);
        roi.shift = edge <= 2048 ? 4 : edge <= 4096 ? 5 : 6;
        roi.columns = (grid_.columns * grid_.tileWidth + (1 << roi.shift) - 1) >> roi.shift;
        roi.rows = (grid_.rows * grid_.tileHeight + (1 << roi.shift) - 1) >> roi.shift;
        roi.init();
    }
    static OglUtils::OglTextureDesc descOf(uint32_t w, uint32_t h, GLenum format)
    {
        OglUtils::OglTextureDesc d;
        d.width = w;
        d.height = h;
        d.internalFormat = format;
        return d;
    }

    EngineTileGrid stampsTileGrid() const override { return grid_; }
    EngineRenderContext* glRenderContext() const override { return context_; }
    bool openTarget(boost::optional<EngineTileWriteCursor>& slot, int options) override
    {
        const bool heldNoStorage = target.isEmpty();
        const EngineRect whole = EngineRect::make(0, 0, grid_.columns * grid_.tileWidth, grid_.rows * grid_.tileHeight);
        const EngineRect rect = (options & WholeTarget) ? whole : roi.markedBoundsAll();
        openedRects.push_back(rect);
        slot = boost::none;
        slot.emplace(EngineTilePassDesc {
            &target, target.tileRect(0, 0), rect, EngineTilePassDesc::UnpackedOutput | EngineTilePassDesc::Preserve });
        slot->openStorage();
        return heldNoStorage;
    }
    bool targetFullyAllocated() const override { return true; }
    void commitTouchedPages() override { ++commits; }
    void setDirtyBounds3D(const std::array<float, 6>& box) override { dirtyBounds.push_back(box); }
    void dropFrameDirtyBounds3D() override { ++boundsDropped; }
    EngineStampDrawing& stampDrawing() override { return otherDrawing ? *otherDrawing : drawing; }

    EngineRoiBlockMask roi;
    FakeStampDrawing drawing;
    // Used instead of `drawing` when set.
    EngineStampDrawing* otherDrawing = nullptr;
    std::vector<EngineRect> openedRects;
    int commits = 0;
    std::vector<std::array<float, 6>> dirtyBounds;
    int boundsDropped = 0;

private:
    EngineRenderContext* context_;
    EngineTileGrid grid_;

public:
    EngineTiledSurface target;
};

// One render of a mesh-space consumer over the host from `position`, announcing stamps [from, to) of the page
// for one evaluator that covers the last stroke.
inline void renderMeshStamps(EngineRenderContext* context, FakeStampsHost& host, EngineStampsFlattenCache& holder,
    EngineStampPage3D* page, uint64_t position, uint64_t from, uint64_t to)
{
    host.resetRoi();
    EngineStampsRenderContext stamps;
    stamps.renderContext = context;
    stamps.position = position;
    EngineStampsConsumerRoi3D consumer(&host, &host.roi, &stamps);
    const PaintData::DataStroke* stroke = nullptr;
    EngineStampRequest<EngineStampPage3D> request;
    request.consumer = &consumer;
    request.strokesBegin = &stroke;
    request.strokesEnd = &stroke + 1;
    request.strokeLast = 1;
    consumer.beginEvaluator(holder, nullptr, request);
    consumer.consumeStamps(page, from, to);
    consumer.endEvaluator();
}

// The marked blocks of a region, row by row.
inline std::vector<std::pair<int32_t, int32_t>> markedBlocks(const EngineRoiBlockMask& roi)
{
    std::vector<std::pair<int32_t, int32_t>> out;
    for (int32_t y = 0; y < roi.rows; ++y)
        for (int32_t x = 0; x < roi.columns; ++x)
            if (roi.test(x, y))
                out.emplace_back(x, y);
    return out;
}

// Every stamp a UV page list holds, in order.
inline std::vector<EngineStampItemUV> heldStamps(const EngineStampPageList<EngineStampItemUV>& list)
{
    std::vector<EngineStampItemUV> out;
    for (const EngineStampPageHead& head : list.pages()) {
        const auto* page = EngineStampPageUV::from(&head);
        out.insert(out.end(), page->items(), page->items() + page->count());
    }
    return out;
}

// Runs the numpy check of an R16 output of w x h (row 0 first) against the squares of `all`, the last `fresh`
// of them drawn by the frame whose region is `roi`; `kept` lists the blocks earlier frames marked.
inline void expectStampRaster(const std::vector<uint16_t>& px, int32_t w, int32_t h, const EngineRoiBlockMask& roi,
    const std::vector<EngineStampItemUV>& all, size_t fresh, const std::vector<std::pair<int32_t, int32_t>>& kept = {})
{
    ASSERT_EQ(px.size(), size_t(w) * size_t(h));
    const std::string base = testing::TempDir() + "stamp-squares-" + std::to_string(std::random_device {}());
    {
        FILE* pixels = std::fopen((base + ".r16").c_str(), "wb");
        ASSERT_NE(pixels, nullptr);
        std::fwrite(px.data(), 2, px.size(), pixels);
        std::fclose(pixels);
        FILE* out = std::fopen((base + ".txt").c_str(), "w");
        ASSERT_NE(out, nullptr);
        std::fprintf(out, "size %d %d %d\npixels %s.r16\n", w, h, roi.shift, base.c_str());
        for (size_t i = 0; i < all.size(); ++i)
            std::fprintf(out, "stamp %a %a %a %a %d\n", double(all[i].position[0]), double(all[i].position[1]),
                double(all[i].size), double(all[i].angle), i + fresh >= all.size() ? 1 : 0);
        for (int32_t y = 0; y < roi.rows; ++y)
            for (int32_t x = 0; x < roi.columns; ++x)
                if (roi.test(x, y))
                    std::fprintf(out, "block %d %d\n", x, y);
        for (const auto& [x, y] : kept)
            std::fprintf(out, "kept %d %d\n", x, y);
        std::fclose(out);
    }
    const std::string script = LIMNEX_TEST_DATA_DIR "/stamp_squares.py";
    EXPECT_EQ(std::system(("/usr/bin/python3 '" + script + "' '" + base + ".txt'").c_str()), 0);
    std::remove((base + ".txt").c_str());
    std::remove((base + ".r16").c_str());
}

} // namespace Qvx::PaintEngine::Test
