/*
 * Checks stamp drawing on three levels: the text pieces shader stages are assembled from, the
 * switches a renderer derives from its parameter record, and the pixels that drawn stamps leave in
 * a target. The first two need no GL context and run as plain tests, one of them passing every
 * collected combination to an external GLSL compiler. The pixel tests share a fixture and follow
 * one path: set a mesh if needed, open a cleared target, fill a record that points at it, build a
 * renderer, draw, read back. Expected pixels are worked out by hand or, for textured sources, by a
 * Python script that gets the same texels and stamps through temporary files.
 */
#include "paintengine/src/tiles/EngineStampsRenderer.h"

#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglProgramCache.h"
#include "oglutils/src/OglStreamBuffer.h"
#include "paintengine/src/core/EngineTiledSurface.h"
#include "paintengine/src/mirrors/EngineMeshBuffers.h"
#include "paintengine/src/mirrors/EngineMeshCache.h"
#include "paintengine/src/mirrors/EngineSourceRender.h"
#include "paintengine/src/mirrors/EngineSourceRendererUniform.h"
#include "paintengine/src/strokes/EngineStampPagePools.h"
#include "paintengine/src/tiles/EngineStampPrograms.h"
#include "paintengine/src/tiles/EngineTileWriteCursor.h"
#include "paintengine/tests/support/GlslValidation.h"
#include "paintengine/tests/support/TilePassFixture.h"

#include <QDir>
#include <QProcess>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace Qvx::PaintEngine {
namespace {

namespace T = StampProgramText;
using Kind = EngineStampsRenderer::Kind;
using Slot = EngineStampsSourceSlot;

// Glues the pieces into one source string, because the external compiler wants whole text. The
// count comes from the caller; the pieces must be non-null, zero-terminated strings.
std::string joined(const char* const* pieces, size_t n)
{
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s += pieces[i];
    return s;
}

// The defines' order and form: header, then each switch as its own "#define QVX_SL_<name> \n" or "\n".
TEST(StampPrograms, EveryStageHasItsPiecesInTheirPlaces)
{
    // The position in this list is the bit number: bit i of the mask must produce names[i] in
    // piece i + 1. The mask 0xFFFFF sets exactly these 20 bits, so a new switch needs a name here,
    // a wider mask and new loop bounds.
    const char* names[] = { "RG", "POINT", "SAMPLEHQ", "WFADING", "WWARP", "CULLING", "TEXCOLOR", "TEXTRANS",
        "HASCOLOR", "COLORL", "PROJW", "PROJUV", "COLORPROJ", "TEXSTENCIL", "NORMALTR", "NORMALPDBLEND",
        "NORMALPREMULBLEND", "REPLACE", "TANGENT_SPACE", "COLORTR" };
    const T::FragmentStage all = T::fragmentStage(0xFFFFFu);
    const T::FragmentStage none = T::fragmentStage(0);
    EXPECT_STREQ(all[0], "#version 330\n#define QVX_SL_330 1 \n");
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(std::string(all[size_t(i) + 1]), std::string("#define QVX_SL_") + names[i] + " \n");
        EXPECT_STREQ(none[size_t(i) + 1], "\n");
    }
    // Piece 21 follows the 20 switches and must be the same text whatever the mask is, so that
    // switches act through the preprocessor alone.
    EXPECT_STREQ(all[21], none[21]);

    const T::MeshVertexStage mesh = T::meshVertexStage(0xF);
    // Cutting off the first and last piece leaves the four switch pieces, compared in bit order
    // for the mask 0xF.
    const std::vector<std::string> meshPieces(mesh.begin() + 1, mesh.end() - 1);
    EXPECT_EQ(meshPieces,
        (std::vector<std::string> { "#define QVX_SL_PROJUV \n", "#define QVX_SL_CULLING \n",
            "#define QVX_SL_NORMALTR \n", "#define QVX_SL_TANGENT_SPACE \n" }));
    EXPECT_STREQ(T::pointVertexStage(true)[1], "#define QVX_SL_NORMALTR \n");
    EXPECT_STREQ(T::pointGeometryStage(false)[1], "\n");

    // The exact bits matter. 0x36FFFFFF is the float just below 2^-17 = 7.6293945e-6, which is
    // half of 1/65536, so adding it to a stored 16-bit value stays under half a step and rounds
    // back. The float comparison alone would not do, as it tolerates 4 units in the last place and
    // would accept 2^-17 itself.
    const float boost = T::replaceBoost16();
    uint32_t bits = 0;
    std::memcpy(&bits, &boost, 4);
    EXPECT_EQ(bits, 0x36FFFFFFu);
    EXPECT_FLOAT_EQ(T::replaceBoost16(), 7.6293941e-6f);
}

// Owned copy of a table entry. The name is a std::string so that equality compares characters and
// not pointers.
struct Attr
{
    int semantic;
    std::string name;
    bool operator==(const Attr& o) const { return semantic == o.semantic && name == o.name; }
};
// Walks a table up to the entry whose name is null, so a table without that terminator would be
// read past its end. The order is kept, and the tests compare it too.
std::vector<Attr> attrs(const OglUtils::OglAttributeEntry* e)
{
    std::vector<Attr> out;
    for (; e->name; ++e)
        out.push_back({ e->semantic, e->name });
    return out;
}

TEST(StampPrograms, AttributeTablesFollowTheSwitches)
{
    // In these cases the second argument brings the normal, and the first adds tangent and
    // bitangent after it. Position and UV come last in each list, with the same semantics 1 and 6
    // whatever else is present.
    EXPECT_EQ(attrs(T::meshAttributes(true, true)),
        (std::vector<Attr> { { 2, "anrm" }, { 3, "atng" }, { 4, "abit" }, { 1, "apos" }, { 6, "auv" } }));
    EXPECT_EQ(
        attrs(T::meshAttributes(false, true)), (std::vector<Attr> { { 2, "anrm" }, { 1, "apos" }, { 6, "auv" } }));
    EXPECT_EQ(attrs(T::meshAttributes(false, false)), (std::vector<Attr> { { 1, "apos" }, { 6, "auv" } }));
    EXPECT_EQ(attrs(T::pointAttributes()), (std::vector<Attr> { { 1, "abuck0" }, { 6, "abuck1" } }));
    // Colour number 0 with index 1 makes this the second blend source of the first colour
    // attachment, as dual-source blending needs, and not an output to a second attachment.
    EXPECT_STREQ(T::dualOutputs()[1].name, "ocolor1");
    EXPECT_EQ(T::dualOutputs()[1].colorNumber, 0u);
    EXPECT_EQ(T::dualOutputs()[1].index, 1u);
}

// What the construction derives from its record: one row per rule.
TEST(StampsRenderer, DerivedSwitchesFollowTheRecord)
{
    // One record and what must follow from it. Bits in `on` must all be set and bits in `off` must
    // all be clear; a bit in neither is left unchecked, so a row pins down its own rule and
    // nothing more.
    struct Row
    {
        const char* what;
        Kind kind;
        uint32_t components;
        uint32_t mode;
        uint8_t flags;
        // Slot flags in the order colour, transparency, stencil. In the rows { 1 | 8, 1, 0 }
        // expects TexColor and ColorTr from the first slot and TexTrans from the second.
        std::array<uint32_t, 3> sourceFlags;
        uint32_t projectionKind;
        uint32_t wrap;
        uint32_t on;
        uint32_t off;
        bool dual;
    };
    // Neighbouring rows often differ in one input to isolate a rule. With mode 1, flags 1 and
    // projection kind 1, wrap 1 expects ColorProj and ProjUV, while the same record with wrap 3
    // expects both to be clear.
    const Row rows[] = {
        { "transparency alone", Kind::PointStamps, 1, 0, 0, { 0, 0, 0 }, 2, 0, T::Point,
            T::HasColor | T::ProjW | T::ProjUV | T::WFading, false },
        { "mesh stamps fade linearly", Kind::MeshStamps, 4, 1, 0, { 0, 0, 0 }, 2, 0, T::WFading | T::HasColor,
            T::Point | T::ColorProj, false },
        { "depth warp fades smoothly", Kind::MeshStamps, 4, 1, 8, { 0, 0, 0 }, 2, 0, T::WWarp, T::WFading, false },
        { "replace fades smoothly, dual output", Kind::MeshStamps, 4, 1, 32, { 1, 0, 0 }, 2, 0,
            T::Replace | T::TexColor, T::WFading, true },
        { "two components: RG, dual output", Kind::PointStamps, 2, 2, 0, { 0, 0, 0 }, 2, 0,
            T::RG | T::HasColor | T::ColorL, 0, true },
        { "projected uniform colour", Kind::MeshStamps, 4, 1, 1, { 0, 0, 0 }, 1, 1, T::ColorProj | T::ProjUV, 0,
            false },
        { "wrap 3: a uniform colour is not projected", Kind::MeshStamps, 4, 1, 1, { 0, 0, 0 }, 1, 3, 0,
            T::ColorProj | T::ProjUV | T::ProjW, false },
        { "a stencil texture projects", Kind::MeshStamps, 4, 1, 0, { 0, 0, 1 }, 0, 0, T::ProjW | T::TexStencil,
            T::ColorProj, false },
        { "normal map texture transforms", Kind::MeshStamps, 4, 3, 0, { 1, 0, 0 }, 2, 0,
            T::NormalTr | T::NormalPdBlend | T::TexColor, 0, false },
        { "plain uniform normal: no transform", Kind::MeshStamps, 4, 4, 0, { 0, 0, 0 }, 2, 0, T::NormalPremulBlend,
            T::NormalTr, false },
        { "culling only on mesh stamps", Kind::PointStamps, 4, 1, 4, { 0, 0, 0 }, 2, 0, 0, T::Culling, false },
        { "uv transform of the colour", Kind::PointStamps, 4, 1, 0, { 1 | 8, 1, 0 }, 2, 0,
            T::ColorTr | T::TexTrans | T::TexColor, 0, false },
        { "high quality", Kind::MeshStamps, 1, 0, 2, { 0, 0, 0 }, 2, 0, T::SampleHQ, T::HasColor, false },
    };
    for (const Row& r : rows) {
        EngineStampsRenderParams p;
        p.colourMode = r.mode;
        p.flags = r.flags;
        p.projectionKind = r.projectionKind;
        p.wrapMode = r.wrap;
        // The derivation is a static function of the record, the kind, the component count and the
        // slot flags, so it can be checked without building a renderer or a program.
        const EngineStampsRenderer::Defines d
            = EngineStampsRenderer::definesFor(p, r.kind, r.components, r.sourceFlags);
        // Comparing the masked value with the whole mask demands all the bits; a plain non-zero
        // test would pass with one of them.
        EXPECT_EQ(d.fragment & r.on, r.on) << r.what;
        EXPECT_EQ(d.fragment & r.off, 0u) << r.what;
        EXPECT_EQ(d.dualOutput, r.dual) << r.what;
    }
}

TEST(StampsRenderer, MoreThanSixteenProjectionsFailTheConstruction)
{
    // One array of 17 serves both sides of the limit, since the count decides: 17 must throw and
    // 16 must pass. The second check also shows that a record without an engine or a target can be
    // constructed.
    std::vector<EngineStampMatrix> many(17);
    EngineStampsRenderParams p;
    p.projections = many.data();
    p.projectionCount = many.size();
    EXPECT_THROW(EngineStampsRenderer(p, Kind::MeshStamps), std::bad_array_new_length);
    p.projectionCount = 16;
    EXPECT_NO_THROW(EngineStampsRenderer(p, Kind::MeshStamps));
}

// Every combination the construction can produce, from every record the stamps node can make, compiles with
// the reference compiler (one process for all of them).
TEST(StampPrograms, EveryReachableCombinationCompiles)
{
    if (!Qvx::PaintEngine::Test::haveGlslangValidator())
        GTEST_SKIP() << "glslangValidator is not installed";
    // Sets, because very many records lead to the same switches. The loops make 552,960 passes, of
    // which 387,072 reach the derivation, and each distinct fragment combination is compiled once.
    std::set<uint32_t> fragments;
    std::set<uint32_t> meshVertices;
    std::set<uint32_t> pointVertices;
    // Colour mode paired with the component counts it is tried with: mode 0 with 1, 2 and 4, mode
    // 2 with 1 and 2, and the others with 4.
    const std::pair<uint32_t, uint32_t> modes[]
        = { { 0, 1 }, { 0, 2 }, { 0, 4 }, { 1, 4 }, { 2, 1 }, { 2, 2 }, { 3, 4 }, { 4, 4 } };
    const uint32_t colourSlots[] = { 0, Slot::VariesPerStamp, Slot::HasTexture, Slot::HasTexture | Slot::Mipmapped,
        Slot::HasTexture | Slot::Mipmapped | Slot::UvTransform };
    const uint32_t otherSlots[] = { 0, Slot::HasTexture, Slot::HasTexture | Slot::Mipmapped };
    for (Kind kind : { Kind::MeshStamps, Kind::PointStamps })
        for (const auto& [mode, components] : modes)
            for (uint32_t flags = 0; flags < 64; ++flags)
                for (uint32_t colour : colourSlots)
                    for (uint32_t trans : otherSlots)
                        for (uint32_t stencil : otherSlots)
                            for (uint32_t projection = 0; projection < 3; ++projection)
                                for (uint32_t wrap : { 0u, 3u })
                                    for (int32_t normalSpace = 0; normalSpace < 2; ++normalSpace) {
                                        // Mode 0 draws transparency alone and has no colour
                                        // source, so just the empty colour slot is a real record
                                        // for it. Without this skip the set would hold
                                        // combinations that cannot occur.
                                        if (mode == 0 && colour != 0)
                                            continue;
                                        // The record borrows this context by pointer, so it is
                                        // declared in the same pass and outlives the call that
                                        // reads it.
                                        EngineStampsEngineContext engine;
                                        engine.normalSpace = normalSpace;
                                        EngineStampsRenderParams p;
                                        p.engine = &engine;
                                        p.colourMode = mode;
                                        p.flags = uint8_t(flags);
                                        p.projectionKind = projection;
                                        p.wrapMode = wrap;
                                        const auto d = EngineStampsRenderer::definesFor(
                                            p, kind, components, { colour, trans, stencil });
                                        fragments.insert(d.fragment);
                                        (kind == Kind::MeshStamps ? meshVertices : pointVertices).insert(d.vertex);
                                    }
    // The three combinations the program text alone would get wrong are among them.
    EXPECT_TRUE(fragments.count(T::Point | T::ProjW | T::ColorProj | T::NormalTr | T::TangentSpace | T::HasColor
                    | T::TexColor | T::NormalPdBlend)
        || fragments.count(T::Point | T::ProjW | T::ColorProj | T::NormalTr | T::TangentSpace | T::HasColor
            | T::TexColor | T::NormalPremulBlend));
    // Pairs of a stage name for the compiler and the complete source text, gathered first so that
    // all of them go into one run.
    std::vector<std::pair<std::string, std::string>> stages;
    for (uint32_t f : fragments) {
        const T::FragmentStage s = T::fragmentStage(f);
        stages.emplace_back("frag", joined(s.data(), s.size()));
    }
    for (uint32_t v : meshVertices) {
        const T::MeshVertexStage s = T::meshVertexStage(v);
        stages.emplace_back("vert", joined(s.data(), s.size()));
    }
    // The point stages have a single switch, so both settings are listed directly and need no
    // collected set.
    for (bool n : { false, true }) {
        const T::PointStage v = T::pointVertexStage(n);
        const T::PointStage g = T::pointGeometryStage(n);
        stages.emplace_back("vert", joined(v.data(), v.size()));
        stages.emplace_back("geom", joined(g.data(), g.size()));
    }
    // Guards the enumeration itself: if the loops or the derivation collapsed, few shaders would
    // compile and the test would still look fine. For mesh vertices 16 is 2^4, meaning that all
    // subsets of the four switches were reached.
    EXPECT_GT(fragments.size(), 1000u);
    EXPECT_EQ(meshVertices.size(), 16u);
    Qvx::PaintEngine::Test::expectStagesCompileTogether(stages, "stamp");
}

// A fixed uniform source of the tests: kind 0, its colour everywhere.
std::unique_ptr<EngineSourceRendererUniform> uniformSource(std::array<float, 4> colour)
{
    return std::make_unique<EngineSourceRendererUniform>(colour, 4, 0u);
}

// A quad mesh over the UV square whose world positions are the UV coordinates times `scale`, all with one
// normal.
std::unique_ptr<EngineMeshBuffers> quadMesh(float scale, std::array<float, 3> normal = { 0.f, 0.f, 1.f })
{
    std::vector<EngineMeshVertex> v(4);
    const float uv[4][2] = { { 0, 0 }, { 1, 0 }, { 0, 1 }, { 1, 1 } };
    for (int i = 0; i < 4; ++i) {
        v[size_t(i)].position[0] = uv[i][0] * scale;
        v[size_t(i)].position[1] = uv[i][1] * scale;
        v[size_t(i)].uv[0] = uv[i][0];
        v[size_t(i)].uv[1] = uv[i][1];
        std::memcpy(v[size_t(i)].normal, normal.data(), 12);
    }
    // Two triangles that share the edge from vertex 1 to vertex 2. Both run counter-clockwise in
    // UV space, so they face the same way.
    return std::make_unique<EngineMeshBuffers>(v, std::vector<uint32_t> { 0, 1, 2, 2, 1, 3 });
}

// Holds the target, the mesh and the engine context that the records point into. A test calls
// makeTarget before params, because params takes the address of the open cursor, and useMesh
// before it draws mesh stamps.
class StampsRendererGlTest : public Test::TilePassTest
{
protected:
    // A one-tile target of w x h cleared to `clear`, opened for drawing.
    void makeTarget(int32_t w, int32_t h, GLenum format, std::array<float, 4> clear = { 0, 0, 0, 0 })
    {
        surface = std::make_unique<EngineTiledSurface>(pool.get(), 0, descOf(uint32_t(w), uint32_t(h), format));
        cursor = boost::none;
        cursor.emplace(EngineTilePassDesc { surface.get(), surface->tileRect(0, 0), EngineRect::make(0, 0, w, h),
            EngineTilePassDesc::UnpackedOutput | EngineTilePassDesc::Preserve });
        // The order matters: the storage is opened, its texture becomes the render target, and
        // viewport and states are applied before the clear, since a clear goes to whatever
        // framebuffer is bound at that moment.
        cursor->openStorage();
        OglUtils::OglStates states;
        context->bindRenderTarget(cursor->targetTexture(), states);
        cursor->setViewport(states);
        context->glState()->setStates(states);
        context->glState()->clear(clear, 1.f, GL_COLOR_BUFFER_BIT);
        // Unbinds the target again, so a renderer under test has to bind its own and cannot pass
        // by inheriting the one left here.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    // Needs an open target, as it dereferences the cursor. The record keeps raw pointers to the
    // fixture's context and cursor and owns neither; sources and projections are added by the test
    // and must outlive the renderer too.
    EngineStampsRenderParams params(uint32_t mode, uint8_t flags = 0)
    {
        EngineStampsRenderParams p;
        p.colourMode = mode;
        p.flags = flags;
        p.engine = &engine;
        p.target = &*cursor;
        return p;
    }
    // One float per texel, row after row, so texel (x, y) of a target of width w is at y * w + x.
    // The four-channel variant below needs that index times 4, plus the channel.
    std::vector<float> red() { return readPixels<float>(cursor->targetTexture(), GL_RED, GL_FLOAT, 1); }
    std::vector<float> rgba() { return readRgba(cursor->targetTexture()); }

    // Point stamps written into the stream, drawn as one page.
    void drawPoints(EngineStampsRenderer& renderer, const std::vector<EngineStampItemUV>& items)
    {
        // The pools are local, so the page is acquired, drawn and released within this call. The
        // items must fit in one page; nothing here checks that, and the tests pass three at most.
        EngineStampPagePools pools(nullptr, budgets());
        EngineStampPageHead* head = pools.poolUV().acquire();
        // A failed fatal assertion returns from this helper, not from the test that called it, so
        // the test would go on to read an undrawn target.
        ASSERT_NE(head, nullptr);
        EngineStampPageUV* page = EngineStampPageUV::from(head);
        // The stamps go to two places: into the page, which carries their count, and into the
        // vertex stream, whose returned range tells the draw where they lie. Both copies must hold
        // the same items in the same order.
        std::memcpy(page->freeBegin(), items.data(), items.size() * sizeof(EngineStampItemUV));
        page->addCount(items.size());
        EngineStreamBinderSlot binder;
        binder.emplace(context->vertexBuffer());
        const OglUtils::OglStreamRange range = binder->append(items.data(), items.size() * sizeof(EngineStampItemUV));
        renderer.drawPointStampPage(binder, { page, 0, range.begin, range.end });
        binder = boost::none;
        pools.poolUV().release(head);
    }
    static EngineBudgets budgets()
    {
        EngineBudgets b {};
        // The same figure, 64 * 2^20 = 67,108,864, goes into each budget, so no single one is
        // tighter than the rest.
        b.fill(uint64_t(64) << 20);
        return b;
    }
    // The centre is in surface UV, the size is a fraction of the surface width and the angle is in
    // radians. On a 16-texel target, centre 0.5 and size 0.5 cover texels 4 to 11. The items are
    // filled by position, so this line depends on the order of the struct's fields.
    static EngineStampItemUV pointStamp(float u, float v, float size, float opacity, float angle = 0.f)
    {
        return { 7u, 0.f, 0u, opacity, { u, v }, size, angle };
    }
    // A mesh stamp whose stamp space is world x - x0, world y - y0 (unit scale) and world z + z.
    static EngineStampItem3D meshStamp(float x0, float y0, float z, float flow, float scale = 1.f)
    {
        EngineStampItem3D s {};
        s.flow = flow;
        // The translation sits in elements 12 to 14, the column-major order of GL. It is scaled
        // like the axes, so x0 maps to 0 for any scale: with x0 = 2.5 and scale 0.5, world x 3.5
        // becomes 0.5 * 3.5 - 1.25 = 0.5. Depth is not scaled.
        const float m[16] = { scale, 0, 0, 0, 0, scale, 0, 0, 0, 0, 1, 0, -x0 * scale, -y0 * scale, z, 1 };
        std::memcpy(s.transform, m, sizeof m);
        return s;
    }
    void drawMesh(EngineStampsRenderer& renderer, const std::vector<EngineStampItem3D>& stamps)
    {
        // The renderer takes an array of pointers. They refer to the caller's stamps, which stay
        // alive until the draw returns, and the binder slot is handed over empty, unlike in
        // drawPoints.
        std::vector<const EngineStampItem3D*> pointers;
        for (const EngineStampItem3D& s : stamps)
            pointers.push_back(&s);
        EngineStreamBinderSlot binder;
        renderer.drawMeshStampsWhole(binder, pointers.data(), pointers.size());
    }
    // Takes ownership of the buffers and points the shared context at the new cache. The old cache
    // dies here, so a renderer that used it must be gone; the tests keep theirs inside the loop
    // body for that reason.
    void useMesh(std::unique_ptr<EngineMeshBuffers> buffers)
    {
        mesh = std::make_unique<EngineMeshCache>(0, std::move(buffers));
        engine.meshCache = mesh.get();
    }
    void SetUp() override
    {
        TilePassTest::SetUp();
        // Read after the base class has run its set-up, since the context belongs to the base
        // fixture.
        engine.backEnd = context.get();
    }
    void TearDown() override
    {
        // Teardown runs from user to used: the cursor was given a raw pointer to the surface, and
        // the surface was built on the base fixture's pool, so both go before the base class tears
        // down.
        cursor = boost::none;
        surface.reset();
        mesh.reset();
        TilePassTest::TearDown();
    }

    EngineStampsEngineContext engine;
    std::unique_ptr<EngineTiledSurface> surface;
    boost::optional<EngineTileWriteCursor> cursor;
    std::unique_ptr<EngineMeshCache> mesh;
};

TEST_F(StampsRendererGlTest, SampleCombinationsLinkThroughTheProgramCache)
{
    useMesh(quadMesh(1.f));
    makeTarget(8, 8, GL_RGBA8);
    auto colour = uniformSource({ 0.2f, 0.4f, 0.6f, 1.f });
    // Flag sets chosen to meet each other's switches: none, projected colour with high quality,
    // culling with depth warp, replace, and high quality with culling. With two kinds and four
    // modes that makes 40 renderers.
    const uint8_t flagSets[] = { 0, 1 | 2, 4 | 8, 32, 2 | 4 };
    for (Kind kind : { Kind::MeshStamps, Kind::PointStamps })
        for (uint32_t mode : { 0u, 1u, 3u, 4u })
            for (uint8_t flags : flagSets) {
                EngineStampsRenderParams p = params(mode, flags);
                p.colourSource = mode ? colour.get() : nullptr;
                p.projectionKind = 1;
                // Declared before the renderer, so it is destroyed after it; the record holds its
                // address, not a copy.
                const EngineStampMatrix identity { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
                p.projections = &identity;
                p.projectionCount = 1;
                EngineStampsRenderer r(p, kind);
                // Fatal, because the next line dereferences the program.
                ASSERT_NE(r.program(), nullptr);
                EXPECT_TRUE(r.program()->isLinked()) << "mode " << mode << " flags " << int(flags);
            }
}

// Mesh stamps over a flat quad whose world units are texels: the centre texel's transparency for a stamp
// lifted to depth z under the linear fade (no warp) and the smooth fade (depth warp).
TEST_F(StampsRendererGlTest, DepthFadesAtTheCentreTexel)
{
    struct Row
    {
        float z;
        uint8_t flags;
        float expected;
    };
    // With opacity 0.8 the linear fade gives 0.8 * (1 - 2z): 0.4 at depth 0.25 and nothing at 0.5.
    // The smooth fade is still full at 0.25, down to half at 0.45 and also nothing at 0.5. Depth
    // 0.25 is therefore the row that tells the two apart.
    const Row rows[] = {
        { 0.f, 0, 0.8f },
        { 0.f, EngineStampsRenderParams::DepthWarp, 0.8f },
        { 0.25f, 0, 0.4f },
        { 0.25f, EngineStampsRenderParams::DepthWarp, 0.8f },
        { 0.45f, EngineStampsRenderParams::DepthWarp, 0.4f },
        { 0.5f, 0, 0.f },
        { 0.5f, EngineStampsRenderParams::DepthWarp, 0.f },
    };
    useMesh(quadMesh(1.f));
    for (const Row& r : rows) {
        // A fresh target cleared to zero for each row, so the texel read later holds this stamp's
        // transparency alone and nothing from the row before.
        makeTarget(8, 8, GL_R32F);
        EngineStampsRenderer renderer(params(0, r.flags), Kind::MeshStamps);
        drawMesh(renderer, { meshStamp(0.f, 0.f, r.z, 0.8f) });
        const std::vector<float> px = red();
        EXPECT_NEAR(px[4 * 8 + 4], r.expected, 1e-4) << "z " << r.z << " flags " << int(r.flags);
        EXPECT_EQ(renderer.stampCounter(), 1u);
    }
}

// Culling by the angle between the surface normal and the stamp direction.
TEST_F(StampsRendererGlTest, CullingKeepsFacingSurfacesAndHalvesEdgeOnOnes)
{
    struct Row
    {
        std::array<float, 3> normal;
        // A fraction of pi, not radians or degrees: 0.5 stands for a right angle, whose cosine is
        // 0.
        float angle;
        float expected;
    };
    // The stamp direction is fixed, so the normal alone changes the result at angle 0.5: facing
    // the stamp gives 1, edge-on gives 0.5 and facing away gives 0. The 0.23 row shows that a
    // narrower limit still leaves a facing surface whole.
    const Row rows[] = {
        { { 0.f, 0.f, 1.f }, 0.5f, 1.f },
        { { 0.f, 0.f, 1.f }, 0.23f, 1.f }, // cos(0.23 pi) = 0.75
        { { 1.f, 0.f, 0.f }, 0.5f, 0.5f },
        { { 0.f, 0.f, -1.f }, 0.5f, 0.f },
    };
    for (const Row& r : rows) {
        useMesh(quadMesh(1.f, r.normal));
        makeTarget(8, 8, GL_R32F);
        EngineStampsRenderParams p = params(0, EngineStampsRenderParams::Culling);
        p.cullingAngle = r.angle;
        EngineStampsRenderer renderer(p, Kind::MeshStamps);
        drawMesh(renderer, { meshStamp(0.f, 0.f, 0.f, 1.f) });
        EXPECT_NEAR(red()[3 * 8 + 3], r.expected, 2e-3) << r.angle << " " << r.normal[0] << r.normal[2];
    }
}

// World units of texels and a stamp two texels wide from x = 2.5: stamp u is 0.5 at texel 3 and 1.0 exactly
// at texel 4, which is outside.
TEST_F(StampsRendererGlTest, TheSquareEndsBeforeUOne)
{
    // A scale of 8 on an 8-texel target makes one world unit one texel, so texel 3 has its centre
    // at world x 3.5. The numbers used here are exact in binary, so texel 4 lands on 1.0 without
    // rounding and really tests the open end of the square.
    useMesh(quadMesh(8.f));
    makeTarget(8, 8, GL_R32F);
    EngineStampsRenderer renderer(params(0), Kind::MeshStamps);
    drawMesh(renderer, { meshStamp(2.5f, 2.f, 0.f, 1.f, 0.5f) });
    // Row 2 has its centre at stamp v = (2.5 - 2) * 0.5 = 0.25, safely inside, so u alone decides.
    // Texel 5 gives u = 1.5 and texel 1 gives u = -0.5, one outside on either side.
    const std::vector<float> px = red();
    EXPECT_FLOAT_EQ(px[2 * 8 + 3], 1.f);
    EXPECT_FLOAT_EQ(px[2 * 8 + 4], 0.f);
    EXPECT_FLOAT_EQ(px[2 * 8 + 5], 0.f);
    EXPECT_FLOAT_EQ(px[2 * 8 + 1], 0.f);
}

// Transparency alone adds coverage: d' = t + d (1 - t), stamp after stamp.
TEST_F(StampsRendererGlTest, TransparencyAloneAccumulatesCoverage)
{
    makeTarget(16, 16, GL_R32F, { 0.4f, 0.f, 0.f, 0.f });
    // The alpha of 0.5 is what counts as transparency here; the expected values below use it as t.
    auto trans = uniformSource({ 1.f, 1.f, 1.f, 0.5f });
    EngineStampsRenderParams p = params(0);
    p.transparencySource = trans.get();
    EngineStampsRenderer renderer(p, Kind::PointStamps);
    // Two equal stamps over the middle (size in surface widths), a third one elsewhere.
    drawPoints(renderer,
        { pointStamp(0.5f, 0.5f, 0.5f, 1.f), pointStamp(0.5f, 0.5f, 0.5f, 1.f), pointStamp(0.1f, 0.1f, 0.1f, 1.f) });
    const std::vector<float> px = red();
    // One stamp turns 0.4 into 0.5 + 0.4 * 0.5 = 0.7, and the second turns that into 0.5 + 0.7 *
    // 0.5 = 0.85. Had the first been overwritten or simply added, the centre would differ.
    const float once = 0.5f + 0.4f * 0.5f;
    EXPECT_NEAR(px[8 * 16 + 8], 0.5f + once * 0.5f, 1e-5);
    // The third stamp is 1.6 texels wide around 1.6, so it spans 0.8 to 2.4 and holds the centre
    // of texel 1 (1.5) but neither 0.5 nor 2.5. That is why texel 0 keeps its clear value while
    // texel 1 gets one layer.
    EXPECT_NEAR(px[0], 0.4f, 1e-6); // untouched
    EXPECT_NEAR(px[1 * 16 + 1], once, 1e-5);
    EXPECT_EQ(renderer.stampCounter(), 3u);
    // The three stamps have one opacity: utransmult goes up once.
    EXPECT_EQ(renderer.transMultUploads(), 1u);
}

TEST_F(StampsRendererGlTest, APointStampOfSizeZeroWritesNothing)
{
    makeTarget(16, 16, GL_R32F);
    EngineStampsRenderer renderer(params(0), Kind::PointStamps);
    // Two placements, as a degenerate square might still hit a sample: the first is centred on a
    // texel corner (8, 8), the second has x = 4.5, exactly on the centres of column 4.
    drawPoints(renderer, { pointStamp(0.5f, 0.5f, 0.f, 1.f), pointStamp(0.25f + 1.f / 32, 0.5f, 0.f, 1.f) });
    // A fatal check, so a failure reports the first wrong texel and not up to 256 of them.
    for (float v : red())
        ASSERT_EQ(v, 0.f);
}

// A colour stamp lays its colour premultiplied over the target: c t + d (1 - t), alpha t + a (1 - t).
TEST_F(StampsRendererGlTest, ColourStampsBlendOverTheTarget)
{
    makeTarget(16, 16, GL_RGBA32F, { 0.f, 0.f, 0.5f, 0.5f });
    auto colour = uniformSource({ 0.8f, 0.3f, 0.1f, 1.f });
    auto trans = uniformSource({ 1.f, 1.f, 1.f, 0.25f });
    EngineStampsRenderParams p = params(1);
    p.colourSource = colour.get();
    p.transparencySource = trans.get();
    EngineStampsRenderer renderer(p, Kind::PointStamps);
    // A tolerance of 0 makes this an exact comparison with 1.
    EXPECT_NEAR(renderer.stampOpacityProduct(), 1.f, 0.f); // no renders before the first stamp
    drawPoints(renderer, { pointStamp(0.5f, 0.5f, 0.25f, 0.5f) });
    const std::vector<float> px = rgba();
    // t = 0.125, the stamp's opacity times the source's alpha. Red becomes 0.1, blue 0.0125 +
    // 0.4375 = 0.45 and alpha 0.125 + 0.4375 = 0.5625. The background has blue and alpha 0.5, so
    // these two also show what is left of the target.
    const float t = 0.5f * 0.25f;
    const size_t c = (8 * 16 + 8) * 4;
    EXPECT_NEAR(px[c + 0], 0.8f * t, 1e-5);
    EXPECT_NEAR(px[c + 1], 0.3f * t, 1e-5);
    EXPECT_NEAR(px[c + 2], 0.1f * t + 0.5f * (1 - t), 1e-5);
    EXPECT_NEAR(px[c + 3], t + 0.5f * (1 - t), 1e-5);
    EXPECT_NEAR(px[0 + 2], 0.5f, 1e-6);
}

// A plain uniform normal without a normal transform keeps its decoded direction: (0.6, 0, 0.8) packed,
// premultiplied by t and 32768 for the premultiplied normal blend.
TEST_F(StampsRendererGlTest, APlainNormalKeepsItsDecodedDirection)
{
    // A float target, since the expected values reach 26214 and a normalised format would clamp
    // them to 1.
    makeTarget(16, 16, GL_RGBA32F);
    // Decoding is 2v - 1: 0.8 becomes 0.6, 0.5 becomes 0 and 0.9 becomes 0.8, a vector of length
    // 1. Times 32768 this gives about 19661, 0 and 26214; the tolerance of 2 is small against that
    // scale.
    auto normal = uniformSource({ 0.8f, 0.5f, 0.9f, 1.f });
    EngineStampsRenderParams p = params(4);
    p.colourSource = normal.get();
    EngineStampsRenderer renderer(p, Kind::PointStamps);
    // Makes sure that the case under test is the one without a transform; otherwise a rotation
    // could change the direction and the numbers below would mean something else.
    EXPECT_EQ(renderer.fragmentDefines() & T::NormalTr, 0u);
    drawPoints(renderer, { pointStamp(0.5f, 0.5f, 0.5f, 1.f) });
    const std::vector<float> px = rgba();
    const size_t c = (8 * 16 + 8) * 4;
    EXPECT_NEAR(px[c + 0], 0.6f * 32768.f, 2.f);
    EXPECT_NEAR(px[c + 1], 0.f, 2.f);
    EXPECT_NEAR(px[c + 2], 0.8f * 32768.f, 2.f);
    EXPECT_NEAR(px[c + 3], 1.f, 1e-5);
}

// Rotated point stamps: a square turned by 45 degrees covers the centre and leaves the square's old corners.
TEST_F(StampsRendererGlTest, RotatedPointStampsTurnTheirSquare)
{
    makeTarget(32, 32, GL_R32F);
    EngineStampsRenderer renderer(params(0), Kind::PointStamps);
    // The side is 16 texels, so the turned square reaches 8 * sqrt 2 = 11.31 along the axes. Texel
    // (9, 9) lies 6.5 + 6.5 = 13 away in |dx| + |dy| and is outside; texel (26, 16) lies 10.5 +
    // 0.5 = 11 away and is inside.
    drawPoints(renderer, { pointStamp(0.5f, 0.5f, 0.5f, 1.f, 3.14159265f / 4.f) });
    const std::vector<float> px = red();
    EXPECT_EQ(px[16 * 32 + 16], 1.f);
    // (9, 9) lies inside the unturned square (8..24) but outside the diamond |dx| + |dy| <= 8 sqrt 2.
    EXPECT_EQ(px[9 * 32 + 9], 0.f);
    // On an axis, 10.5 texels from the centre: outside the unturned square, inside the diamond.
    EXPECT_EQ(px[16 * 32 + 26], 1.f);
}

// A source whose render holds one float image (its texture without mipmaps) at full opacity.
class ImageSource : public EngineSourceRendererBase
{
public:
    // Borrows the image; the surface must outlive this source and the renders it hands out.
    explicit ImageSource(const EngineTiledSurface* image)
        : image_(image)
    {
    }
    uint32_t kind() const override { return HasSurface; }
    // Returns an empty key, and matches() below refuses every request, so this source never offers
    // itself as equal to another one.
    EngineSourceKeyPtr key(const EngineSourceVariation&) const override { return {}; }
    std::unique_ptr<EngineSourceRender> render(
        EngineRenderContext*, const EngineSourceVariation&, const Notify&) override
    {
        // Each call makes a new object, but all of them point to the same image. The four ones
        // passed to the base are the full opacity that leaves the texels unscaled.
        struct Render : EngineSourceRender
        {
            explicit Render(const EngineTiledSurface* image)
                : EngineSourceRender({ 1.f, 1.f, 1.f, 1.f })
                , image(image)
            {
            }
            const EngineTiledSurface* surface() const override { return image; }
            const EngineTiledSurface* image;
        };
        return std::make_unique<Render>(image_);
    }
    bool matches(const EngineSourceRequest&) const override { return false; }

private:
    const EngineTiledSurface* image_;
};

// Textured, stencilled, replaced and per-stamp projected point stamps over a background, against the numpy
// model of the same stamps (`stamp_sources_oracle.py`).
class StampSourcesGlTest : public StampsRendererGlTest
{
protected:
    // Keeps the texels next to the GL surface so that the script reads exactly what was uploaded.
    // The source points to the surface and is declared after it, so it is destroyed first.
    struct Image
    {
        int32_t w = 0, h = 0, components = 0;
        std::vector<float> texels;
        std::unique_ptr<EngineTiledSurface> surface;
        std::unique_ptr<ImageSource> source;
    };
    // A w x h float image: random texels (colours premultiplied: rgb at most alpha) or, for one component, a
    // ramp from 0.1 to 0.9 along x + y; `edit` changes them before they go up.
    std::unique_ptr<Image> image(int32_t w, int32_t h, int32_t components, uint32_t seed,
        const std::function<void(std::vector<float>&)>& edit = {})
    {
        auto img = std::make_unique<Image>();
        img->w = w;
        img->h = h;
        img->components = components;
        // Seeded, so that a test sees the same texels on each run. The exact numbers do not matter
        // to the result, because the script is given the texels themselves.
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> unit(0.f, 1.f);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                if (components == 1) {
                    // The divisor w + h - 2 is the largest x + y, so a 16 x 16 ramp ends at 0.1 +
                    // 0.8 * 30 / 30 = 0.9. A 1 x 1 one-component image would divide zero by zero.
                    img->texels.push_back(0.1f + 0.8f * float(x + y) / float(w + h - 2));
                } else {
                    // Alpha starts at 0.3, so no random texel is empty. Multiplying each colour
                    // channel by it keeps the colours premultiplied.
                    const float a = 0.3f + 0.7f * unit(random);
                    for (int i = 0; i < 3; ++i)
                        img->texels.push_back(a * unit(random));
                    img->texels.push_back(a);
                }
        // Runs before the upload, so the GL texture and the copy kept for the script both get the
        // change.
        if (edit)
            edit(img->texels);
        const GLenum format = components == 1 ? GL_R32F : GL_RGBA32F;
        EngineSurfaceRef s = surfaceWith(uint32_t(w), uint32_t(h), format, img->texels.data());
        glBindTexture(GL_TEXTURE_2D, s->texture().name());
        // Limits the texture to level 0. With the default limit, a mipmapping filter would treat a
        // texture without its smaller levels as incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glBindTexture(GL_TEXTURE_2D, 0);
        img->surface
            = std::make_unique<EngineTiledSurface>(pool.get(), kTileGridMode, descOf(uint32_t(w), uint32_t(h), format));
        // Puts the ready texture in as the single tile of the surface, so nothing has to be copied
        // tile by tile.
        img->surface->tileAt(0, 0) = s;
        img->source = std::make_unique<ImageSource>(img->surface.get());
        return img;
    }

    // Writes the description and the files the oracle reads, runs it and removes them.
    void expectOracle(const std::string& description, const std::vector<std::pair<std::string, const Image*>>& images,
        const std::vector<float>& pixels)
    {
        // The random number keeps the files of test runs that share the temporary directory apart.
        const std::string base = testing::TempDir() + "stamp-sources-" + std::to_string(std::random_device {}());
        std::vector<std::string> files;
        // Remembers the name before opening, for the clean-up at the end. The files are raw floats
        // in native byte order without a header, so image sizes travel in the text. A failed
        // assertion in here leaves the lambda alone, not the method around it.
        const auto write = [&](const std::string& suffix, const std::vector<float>& data) {
            files.push_back(base + suffix);
            FILE* f = std::fopen(files.back().c_str(), "wb");
            ASSERT_NE(f, nullptr);
            std::fwrite(data.data(), sizeof(float), data.size(), f);
            std::fclose(f);
        };
        std::string text = description;
        write(".px", pixels);
        text += "pixels " + base + ".px\n";
        // The word serves as file suffix and as keyword: a 16 x 16 colour map adds "colour image
        // <base>.colour 16 16". The caller's description must not already hold a line for that
        // word.
        for (const auto& [word, img] : images) {
            write("." + word, img->texels);
            text += word + " image " + base + "." + word + " " + std::to_string(img->w) + " " + std::to_string(img->h)
                + "\n";
        }
        files.push_back(base + ".txt");
        FILE* out = std::fopen(files.back().c_str(), "w");
        ASSERT_NE(out, nullptr);
        std::fputs(text.c_str(), out);
        // Closed before the script starts, because buffered text might otherwise not have reached
        // the file.
        std::fclose(out);
        const std::string script = LIMNEX_TEST_DATA_DIR "/stamp_sources_oracle.py";
        // The script reports through its exit status: 0 means agreement, and anything else fails
        // the test and prints the description it was given.
        EXPECT_EQ(std::system(("/usr/bin/python3 '" + script + "' '" + base + ".txt'").c_str()), 0) << text;
        for (const std::string& f : files)
            std::remove(f.c_str());
    }
    static std::string projectionLine(const EngineStampMatrix& m)
    {
        std::string line = "projection";
        // std::to_string writes six decimals. The matrices here, with values such as 4, -3 and
        // -0.5, survive that unchanged; finer values would reach the script rounded.
        for (float v : m)
            line += " " + std::to_string(v);
        return line + "\n";
    }
};

TEST_F(StampSourcesGlTest, SourcesShapeTheStampsAsTheModelDoes)
{
    // Projections of the surface position: one doubling it about the centre (its texel centres fall on the
    // 16-texel map's: llvmpipe's anisotropic filter is no bilinear mix between texel centres), and two that
    // take a quarter of the surface in u to the unit square (u 0 to 0.25, and u 0.75 to 1).
    const EngineStampMatrix doubled { 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, -0.5f, -0.5f, 0, 1 };
    const EngineStampMatrix leftQuarter { 4, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
    const EngineStampMatrix rightQuarter { 4, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -3, 0, 0, 1 };
    const EngineStampMatrix perStamp[2] = { leftQuarter, rightQuarter };
    // Says which input takes the image. The others stay plain: the uniform colour, full
    // transparency or no stencil.
    enum Source
    {
        Uniform,
        ColourMap,
        TransparencyMap,
        StencilMap,
    };
    // mapSize is 0 where no image is made. The projections are borrowed from the matrices above,
    // and a null pointer goes with a count of 0.
    struct Row
    {
        const char* name;
        Source source;
        uint8_t flags;
        int32_t mapSize;
        uint32_t projectionKind;
        const EngineStampMatrix* projections;
        uint64_t projectionCount;
    };
    const Row rows[] = {
        { "a colour map at the stamp's own resolution", ColourMap, 0, 16, 2, nullptr, 0 },
        { "a transparency map", TransparencyMap, 0, 16, 2, nullptr, 0 },
        { "a stencil map through a UV projection", StencilMap, 0, 16, 1, &doubled, 1 },
        { "replace painting of a magnified colour map", ColourMap, EngineStampsRenderParams::ReplacePainting, 4, 2,
            nullptr, 0 },
        { "replace painting at the map's resolution", ColourMap, EngineStampsRenderParams::ReplacePainting, 16, 2,
            nullptr, 0 },
        { "a projected uniform colour, one projection per stamp", Uniform, EngineStampsRenderParams::ProjectedColour, 0,
            1, perStamp, 2 },
        // The quad mesh's world positions are its UVs: the world position map gives the same projection.
        { "a world-projected uniform colour, one projection per stamp", Uniform,
            EngineStampsRenderParams::ProjectedColour, 0, 0, perStamp, 2 },
    };
    useMesh(quadMesh(1.f));
    engine.surfacePool = pool.get();
    // The base-2 logarithm of the target size, 2^5 = 32; it must change together with the 32 x 32
    // target made in the loop.
    engine.log2Width = 5;
    engine.log2Height = 5;
    auto colour = uniformSource({ 0.8f, 0.3f, 0.1f, 1.f });
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        makeTarget(32, 32, GL_RGBA32F, { 0.1f, 0.2f, 0.3f, 0.4f });
        std::unique_ptr<Image> map;
        if (row.source != Uniform)
            map = image(row.mapSize, row.mapSize, row.source == ColourMap ? 4 : 1, 11);
        EngineStampsRenderParams p = params(1, row.flags);
        // The cast is needed because the two branches are pointers to different classes, for which
        // the conditional operator finds no common type by itself.
        p.colourSource
            = row.source == ColourMap ? static_cast<EngineSourceRendererBase*>(map->source.get()) : colour.get();
        if (row.source == TransparencyMap)
            p.transparencySource = map->source.get();
        if (row.source == StencilMap)
            p.stencilSource = map->source.get();
        p.projectionKind = row.projectionKind;
        p.projections = row.projections;
        p.projectionCount = row.projectionCount;
        // The last valid index, 1 for two projections. The test for more than one keeps a count of
        // 0 from wrapping round to a huge unsigned value.
        p.lastProjectionIndex = row.projectionCount > 1 ? uint32_t(row.projectionCount - 1) : 0;
        EngineStampsRenderer renderer(p, Kind::PointStamps);
        ASSERT_TRUE(renderer.program() && renderer.program()->isLinked());
        // The description below assumes the projection of the row, so a renderer that settled on
        // another kind would be compared with the wrong model.
        EXPECT_EQ(renderer.effectiveProjectionKind(), row.projectionKind);

        // The size and background repeat the arguments of makeTarget above; the script learns them
        // from this text alone. Inputs that come from an image add nothing here, as expectOracle
        // writes their lines.
        std::string text = "size 32 32\nbackground 0.1 0.2 0.3 0.4\n";
        text += (row.flags & EngineStampsRenderParams::ReplacePainting) ? "mode replace\n" : "mode over\n";
        text += row.source == ColourMap ? "" : "colour uniform 0.8 0.3 0.1\n";
        text += (row.flags & EngineStampsRenderParams::ProjectedColour) ? "projected 1\n" : "projected 0\n";
        text += row.source == TransparencyMap ? "" : "trans uniform 1\n";
        text += row.source == StencilMap ? "" : "stencil none\n";
        for (uint64_t i = 0; i < row.projectionCount; ++i)
            text += projectionLine(row.projections[i]);
        std::vector<EngineStampItemUV> stamps;
        // On 32 texels the stamps span 1.6 to 14.4 and 17.6 to 30.4, so they do not overlap. The
        // edges of their projected squares, at texels 8 and 24, pass through the middle of each,
        // which shows if a stamp used the other's matrix. The last number of a stamp line is its
        // projection index.
        if (row.projectionCount > 1) {
            // Side by side, 12.8 texels wide, each with its own projection (in the origin's top byte).
            stamps = { pointStamp(0.25f, 0.5f, 0.4f, 0.9f), pointStamp(0.75f, 0.5f, 0.4f, 0.9f) };
            stamps[1].origin = 1u << 24;
            text += "stamp 0.25 0.5 0.4 0.9 0\nstamp 0.75 0.5 0.4 0.9 1\n";
        } else {
            // 16 texels from texel 8: texel centres fall on the map's texel centres.
            stamps = { pointStamp(0.5f, 0.5f, 0.5f, 0.7f) };
            text += "stamp 0.5 0.5 0.5 0.7 0\n";
        }
        drawPoints(renderer, stamps);
        // The word chosen for the map is the same input whose line was left out of the text above,
        // so the script gets each input exactly once.
        std::vector<std::pair<std::string, const Image*>> images;
        if (map)
            images.emplace_back(row.source == ColourMap ? "colour"
                    : row.source == TransparencyMap     ? "trans"
                                                        : "stencil",
                map.get());
        expectOracle(text, images, rgba());
    }
}

// Replace painting with a mesh stamp on a 16-bit target leaves a colour map's empty texels out of the mix: a
// 4 x 4 map magnified over the whole target whose two left columns are empty. Where all four texels of the
// mix are empty the target keeps its stored values to the bit (the boost stays below half a step).
TEST_F(StampSourcesGlTest, AMeshStampReplacesPastEmptyTexels)
{
    useMesh(quadMesh(1.f));
    makeTarget(16, 16, GL_RGBA16, { 0.1f, 0.2f, 0.3f, 0.4f });
    std::unique_ptr<Image> map = image(4, 4, 4, 5, [](std::vector<float>& texels) {
        for (size_t y = 0; y < 4; ++y)
            for (size_t x = 0; x < 2; ++x) {
                // Alpha is 0 but the colour is not, so these texels would leave a visible tint if
                // their colour were mixed in.
                float* texel = &texels[(y * 4 + x) * 4];
                texel[0] = 1.f;
                texel[1] = 0.5f;
                texel[2] = 0.5f;
                texel[3] = 0.f;
            }
    });
    // The reference is read back and not computed, because the clear values have no exact 16-bit
    // form: 0.1 * 65535 is 6553.5. Comparing the stored integers then shows a change of even one
    // step.
    const std::vector<uint16_t> stored = readPixels<uint16_t>(cursor->targetTexture(), GL_RGBA, GL_UNSIGNED_SHORT, 4);

    EngineStampsRenderParams p = params(1, EngineStampsRenderParams::ReplacePainting);
    p.colourSource = map->source.get();
    EngineStampsRenderer renderer(p, Kind::MeshStamps);
    ASSERT_TRUE(renderer.program() && renderer.program()->isLinked());
    // At scale 1 the stamp covers the whole unit quad, and so the whole target, at depth 0 where
    // nothing fades.
    drawMesh(renderer, { meshStamp(0.f, 0.f, 0.f, 0.8f) });

    // Column 2 has its centre at u = 0.15625, or 0.125 in map texels counted from the first
    // centre, and column 5 reaches 0.875; both lie between map columns 0 and 1. Column 6 gives
    // 1.125 and would already take in a filled one. The two outermost rows and columns are left
    // out, as their mix reaches past the map's edge.
    const std::vector<uint16_t> now = readPixels<uint16_t>(cursor->targetTexture(), GL_RGBA, GL_UNSIGNED_SHORT, 4);
    // Stamp u from 0.125 to 0.375 (texels 2 to 5) mixes the two empty columns only.
    for (int32_t y = 2; y < 14; ++y)
        for (int32_t x = 2; x < 6; ++x)
            for (int k = 0; k < 4; ++k)
                ASSERT_EQ(now[size_t(y * 16 + x) * 4 + size_t(k)], stored[size_t(y * 16 + x) * 4 + size_t(k)])
                    << x << ", " << y;
    // The bit check covers the empty area; the script then checks the full target, filled and
    // mixed parts included. The mesh stamp line gives x0, y0, scale and flow as passed to
    // meshStamp above.
    expectOracle("size 16 16\nbackground 0.1 0.2 0.3 0.4\nmode replace\nprojected 0\ntrans uniform 1\nstencil "
                 "none\nmeshstamp 0 0 1 0.8\n",
        { { "colour", map.get() } }, rgba());
}

} // namespace
} // namespace Qvx::PaintEngine
