// A brush stroke paints real pixels: a document made in code (one 256 x 256 texture set with a basecolor and a
// roughness channel, one colour layer holding one paint action with uniform colours, a UV-space stroke brush
// of size 0.04 and flow 0.5, one horizontal stroke of 24 points) rendered by the front end over a one-quad
// scene, with the engine's own stamp drawing. The results are read back and compared with a reference worked
// out here from the emitter's stamps: coverage 1 - prod(1 - t_i) over the stamps whose square holds a texel's
// centre, the colour laid with that alpha over nothing. Appending 8 points draws only the new stamps and gives
// what a render of the whole stroke from nothing gives (ImageMagick counts no differing pixel). A jittered
// colour source of zero jitter, whose colour the stamps carry, gives the colourised pixels.

#include "data/src/UidIndex.h"
#include "image/src/Surface.h"
#include "oglutils/src/ImageSurfaceGL.h"
#include "paintdata/src/DataActions.h"
#include "paintdata/src/DataBrushActions.h"
#include "paintdata/src/DataBrushes.h"
#include "paintdata/src/DataLayers.h"
#include "paintdata/src/DataSources.h"
#include "paintdata/src/DataStrokes.h"
#include "paintengine/src/actions/EngineActionBrushBase.h"
#include "paintengine/src/core/BackEndResourceSet.h"
#include "paintengine/src/core/EngineBackEnd.h"
#include "paintengine/src/core/EngineObjectRegistry.h"
#include "paintengine/src/mirrors/EngineMaterial.h"
#include "paintengine/src/mirrors/EngineMeshCache.h"
#include "paintengine/src/strokes/EngineBrushContext.h"
#include "paintengine/src/strokes/EngineEmitterStroke.h"
#include "paintengine/src/strokes/EngineStampPagePools.h"
#include "paintengine/src/strokes/EngineStampsConsumerInterface.h"
#include "paintengine/src/strokes/EngineStampsRenderContext.h"
#include "paintengine/src/tiles/EngineStampsRenderer.h"
#include "paintengine/src/tiles/EngineTileWriteCursor.h"
#include "paintengine/tests/support/FrontEndDocumentBuilder.h"
#include "paintengine/tests/support/FrontEndFixture.h"
#include "paintengine/tests/support/FrontEndMeshReadBack.h"
#include "paintengine/tests/support/QuadSceneFixture.h"
#include "paintengine/tests/support/SceneFixture.h"
#include "paintengine/tests/support/StrokeAlongPath.h"

#include <Eigen/Core>
#include <Eigen/Geometry>
#include <Eigen/LU>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <utility>

namespace Qvx::PaintEngine::Test {
namespace {

constexpr int kSize = 256;
const std::array<float, 3> kColour { 0.8f, 0.3f, 0.1f };
constexpr float kRough = 0.25f;
constexpr float kFlow = 0.5f;
constexpr float kBrushSize = 0.04f;
// DataStroke's "points" in its field table.
constexpr uint32_t kPointsField = 4;

// The engine's stamp drawing, counting the UV stamps its drawers draw and recording the rectangles of the
// targets they draw into (the blocks the stamps node reports as changed).
class CountingDrawing : public EngineStampDrawing
{
public:
    class Drawer : public EngineStampDrawerUV
    {
    public:
        Drawer(std::unique_ptr<EngineStampDrawerUV> inner, CountingDrawing* owner, EngineStampsRenderContext& context)
            : inner_(std::move(inner))
            , owner_(owner)
            , context_(context)
        {
        }
        void drawRun(EngineStreamBinderSlot& binder, const EngineStampRunUV& run) override
        {
            owner_->stampsDrawn += run.count();
            if (const EngineTileWriteCursor* target = context_.outputTarget) {
                const EngineVec2i origin = target->tileRect().pixelOrigin();
                const EngineRect& r = target->destRect();
                const std::lock_guard<std::mutex> lock(owner_->mutex);
                owner_->targetRects.push_back(
                    EngineRect::make(r.x0 + origin.x, r.y0 + origin.y, r.x1 + origin.x, r.y1 + origin.y));
            }
            inner_->drawRun(binder, run);
        }

    private:
        std::unique_ptr<EngineStampDrawerUV> inner_;
        CountingDrawing* owner_;
        EngineStampsRenderContext& context_;
    };
    std::unique_ptr<EngineStampDrawerUV> createDrawerUV(EngineStampsRenderContext& context) override
    {
        return std::make_unique<Drawer>(real.createDrawerUV(context), this, context);
    }
    std::vector<EngineRect> takeTargetRects()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return std::exchange(targetRects, {});
    }
    std::unique_ptr<EngineStampDrawer3D> createDrawer3D(EngineStampsRenderContext& context) override
    {
        return real.createDrawer3D(context);
    }
    std::unique_ptr<EngineMeshStampList> createStampList3D(EngineStampsRenderContext& context) override
    {
        return real.createStampList3D(context);
    }
    EngineStampsDrawing real;
    std::atomic<uint64_t> stampsDrawn { 0 };
    std::mutex mutex;
    // In surface pixels.
    std::vector<EngineRect> targetRects;
};

// The 16-pixel blocks holding texel centres that the stamps' squares cover (`reach` 0), or that the squares
// grown by `reach` pixels cover, as a pixel rectangle.
EngineRect blocksUnder(const std::vector<EngineStampItemUV>& stamps, double reach)
{
    EngineRect r = EngineRect::empty();
    for (const EngineStampItemUV& s : stamps) {
        const double h = double(s.size) * kSize / 2 + reach;
        const double cx = double(s.position[0]) * kSize;
        const double cy = double(s.position[1]) * kSize;
        // Texels i with x0 <= i + 0.5 < x1.
        const int32_t x0 = std::max(int32_t(std::ceil(cx - h - 0.5)), 0);
        const int32_t x1 = std::min(int32_t(std::ceil(cx + h - 0.5)), kSize);
        const int32_t y0 = std::max(int32_t(std::ceil(cy - h - 0.5)), 0);
        const int32_t y1 = std::min(int32_t(std::ceil(cy + h - 0.5)), kSize);
        if (x0 < x1 && y0 < y1)
            r.unite(EngineRect::make(x0 / 16 * 16, y0 / 16 * 16, (x1 + 15) / 16 * 16, (y1 + 15) / 16 * 16));
    }
    return r;
}

// Per texel: the coverage of the stamps, and whether its centre lies within 0.01 texel of a stamp's edge.
struct Coverage
{
    std::vector<double> c;
    std::vector<bool> nearEdge;
};

Coverage coverageOf(const std::vector<EngineStampItemUV>& stamps, float transparency)
{
    Coverage out;
    out.c.assign(size_t(kSize) * kSize, 0.0);
    out.nearEdge.assign(out.c.size(), false);
    std::vector<double> keep(out.c.size(), 1.0);
    for (const EngineStampItemUV& s : stamps) {
        const double t = double(s.flow) * transparency;
        const double h = double(s.size) * kSize / 2;
        const double cx = double(s.position[0]) * kSize;
        const double cy = double(s.position[1]) * kSize;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const double dx = std::abs(x + 0.5 - cx);
                const double dy = std::abs(y + 0.5 - cy);
                const size_t i = size_t(y) * kSize + size_t(x);
                if ((std::abs(dx - h) < 0.01 && dy < h + 0.01) || (std::abs(dy - h) < 0.01 && dx < h + 0.01))
                    out.nearEdge[i] = true;
                if (dx < h && dy < h)
                    keep[i] *= 1.0 - t;
            }
    }
    for (size_t i = 0; i < keep.size(); ++i)
        out.c[i] = 1.0 - keep[i];
    return out;
}

// The same for mesh stamps on the quad, whose object position is the affine image `uvToObject` of (u, v, 1):
// a texel is under a stamp when its centre maps into the stamp's unit square; near an edge within 0.01 texel.
// The quad lies within a texel's footprint of stamp depth 0, which the high-quality depth pull makes 0.
Coverage meshCoverageOf(const std::vector<EngineStampItem3D>& stamps, const Eigen::Matrix<double, 3, 3>& uvToObject)
{
    Coverage out;
    out.c.assign(size_t(kSize) * kSize, 0.0);
    out.nearEdge.assign(out.c.size(), false);
    std::vector<double> keep(out.c.size(), 1.0);
    for (const EngineStampItem3D& s : stamps) {
        const Eigen::Matrix4d m = Eigen::Map<const Eigen::Matrix4f>(s.transform).cast<double>();
        // Stamp units per texel along the square's sides.
        const double perTexel = m.topLeftCorner<2, 2>().norm() / std::sqrt(2.0) / kSize;
        const double eps = 0.01 * perTexel;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const Eigen::Vector3d object = uvToObject * Eigen::Vector3d((x + 0.5) / kSize, (y + 0.5) / kSize, 1.0);
                const Eigen::Vector4d p = m * object.homogeneous();
                const size_t i = size_t(y) * kSize + size_t(x);
                const bool inside = p.x() >= 0 && p.x() < 1 && p.y() >= 0 && p.y() < 1;
                const bool near = (std::abs(p.x()) < eps || std::abs(p.x() - 1) < eps || std::abs(p.y()) < eps
                                      || std::abs(p.y() - 1) < eps)
                    && p.x() > -eps && p.x() < 1 + eps && p.y() > -eps && p.y() < 1 + eps;
                out.nearEdge[i] = out.nearEdge[i] || near;
                if (inside)
                    keep[i] *= 1.0 - double(s.flow);
            }
    }
    for (size_t i = 0; i < keep.size(); ++i)
        out.c[i] = 1.0 - keep[i];
    return out;
}

class StrokePaintsTest : public QuadFrontEndTest
{
protected:
    std::unique_ptr<DataStroke> makeStroke(int points)
    {
        return strokeAlong(uid++, Float2(0.2f, 0.5f + 0.001f), Float2(0.02f, 0.f), points);
    }
    // Seen head-on from 5 units above the quad's centre, down -z, with a focal length of 1.5: one object unit
    // at that depth is 0.15 of the view. The points lie where the UV stroke's points would, 0.016 apart in u
    // from u = 0.25 at v = 0.5, through the quad's placement `quad` (from a first render).
    std::unique_ptr<DataStroke> makeHeadOnStroke(int points)
    {
        auto s = makeStroke(0);
        const Eigen::Vector3d centre = quad3D * Eigen::Vector3d(0.5, 0.5, 1.0);
        viewDownZ(*s, Eigen::Vector3f(float(centre.x()), float(centre.y()), float(centre.z()) + 5.f));
        for (int i = 0; i < points; ++i) {
            const Eigen::Vector3d p = quad3D * Eigen::Vector3d(0.25 + 0.016 * i, 0.5 + 0.001, 1.0) - centre;
            DataStrokeKey key;
            key.position = Float2(0.5f + 0.15f * float(p.x()), 0.5f + 0.15f * float(p.y()));
            key.time = float(i) * 0.05f;
            s->points.push_back(key);
        }
        return s;
    }
    // The mesh stamps the engine's own emitter holds for the action (its page dump), read once the engine is idle.
    std::vector<EngineStampItem3D> engineMeshStamps() const { return heldMeshStamps(*frontEnd, action->uid); }
    // The affine map from (u, v, 1) to the object position of the quad as the engine's mesh cache holds it.
    Eigen::Matrix<double, 3, 3> quadUvToObject() const { return meshUvToObject(*frontEnd, document.materials[0]->uid); }
    // Points 0.02 apart along v = 0.5 from u = 0.2.
    static void appendPoints(DataStroke& stroke, int n)
    {
        for (int i = 0; i < n; ++i) {
            const float k = float(stroke.points.size());
            DataStrokeKey key;
            key.position = Float2(0.2f + 0.02f * k, 0.5f + 0.001f);
            key.time = k * 0.05f;
            stroke.points.push_back(key);
        }
    }
    std::unique_ptr<DataSourceUniform> uniform(bool jittered, uint32_t channels, std::array<float, 3> c)
    {
        return uniformSource(uid++, channels, Float3(c[0], c[1], c[2]), jittered);
    }
    // The document; `uidBase` apart for a document whose mirrors must be made anew.
    void setDocument(int points, bool jittered, uint64_t uidBase = 1, bool headOn = false)
    {
        document = DataDocument();
        uid = uidBase;
        TextureSetSkeleton set = textureSetSkeleton(uid, quad.materialUid, Int2(8, 8),
            {
                { DataChannelType_BaseColor, DataChannelFormat_RGB8 },
                { DataChannelType_Roughness, DataChannelFormat_L8 },
            });
        stackUid = set.layers->uid;
        DataStackActions& actions = addPaintLayer(uid, *set.layers);
        auto paint = brushAction<DataActionPaint>(uid++);
        paint->sourceColor.pushBack(uniform(jittered, DataChannelType_BaseColor, kColour));
        paint->sourceColor.pushBack(uniform(jittered, DataChannelType_Roughness, { kRough, kRough, kRough }));
        // Head-on strokes size the brush in object units: as many as kBrushSize is in UV.
        std::unique_ptr<DataBrush> brush
            = uvBrush(uid, headOn ? kBrushSize * float(quad3D.col(0).norm()) : kBrushSize, kFlow);
        if (headOn) {
            brush->brushSizeSpace = DataBrushSizeSpace_Object;
            brush->alignment = DataBrushAlignment_Camera;
        }
        paint->brush.reset(std::move(brush));
        paint->strokes.pushBack(headOn ? makeHeadOnStroke(points) : makeStroke(points));
        uids = UidIndex();
        uids.registerObject(paint->strokes[0]);
        action = paint.get();
        actions.items.pushBack(std::move(paint));
        document.materials.pushBack(std::move(set.material));
        frontEnd->setDocument(document);
        frontEnd->setSceneResources(quad.resources());
    }
    using FrontEndTest::registerChannel;
    std::unique_ptr<EngineResult> registerChannel(DataChannelType channel)
    {
        return registerChannel(stackUid, channel, PostProcessSettings::Single);
    }
    // `painted`: both results hold a texture (an empty stroke may deliver none).
    void renderBoth(bool painted = true)
    {
        results.clear();
        results.push_back(registerChannel(DataChannelType_BaseColor));
        results.push_back(registerChannel(DataChannelType_Roughness));
        ASSERT_NE(results[0], nullptr);
        ASSERT_NE(results[1], nullptr);
        ASSERT_TRUE(renderAndWait());
        if (!painted)
            return;
        ASSERT_EQ(results[0]->status(), EngineResult::TextureDelivered);
        ASSERT_EQ(results[1]->status(), EngineResult::TextureDelivered);
    }
    // RGBA bytes of a result through the image read-back.
    static std::vector<uint8_t> pixelsOf(EngineResult& result)
    {
        result.waitFence();
        Image::Surface surface;
        EXPECT_TRUE(Image::surfaceFromGLTexture(result.peekTexture(), surface));
        std::vector<uint8_t> out(size_t(kSize) * kSize * 4, 0);
        if (surface.width() != kSize || surface.height() != kSize)
            return {};
        const OglUtils::OglTexture texture = result.peekTexture();
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glBindTexture(GL_TEXTURE_2D, texture.id);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        return out;
    }
    void installDrawing()
    {
        ASSERT_NE(frontEnd->backEnd()->resourceSet(), nullptr);
        auto owned = std::make_unique<CountingDrawing>();
        drawing = owned.get();
        frontEnd->backEnd()->resourceSet()->setStampDrawing(std::move(owned));
    }
    // The texels away from stamp edges whose channels differ from the reference by more than 1/255: colour
    // (r, g, b) with alpha c, or grey (g, alpha c) in an RG result.
    int wrongTexels(const std::vector<uint8_t>& px, const Coverage& cov, const float* colour, int components)
    {
        int wrong = 0;
        for (size_t i = 0; i < cov.c.size(); ++i) {
            if (cov.nearEdge[i])
                continue;
            const double c = cov.c[i];
            std::array<double, 4> want { 0, 0, 0, 0 };
            if (components == 4)
                want = { c > 0 ? colour[0] : 0.0, c > 0 ? colour[1] : 0.0, c > 0 ? colour[2] : 0.0, c };
            else
                want = { c > 0 ? colour[0] : 0.0, c, 0, 0 };
            for (int k = 0; k < components; ++k)
                if (std::abs(px[i * 4 + size_t(k)] / 255.0 - want[size_t(k)]) > 1.0 / 255 + 1e-6) {
                    if (wrong < 5)
                        ADD_FAILURE() << "texel " << i % kSize << ", " << i / kSize << " channel " << k << " got "
                                      << int(px[i * 4 + size_t(k)]) << " want " << want[size_t(k)] * 255;
                    ++wrong;
                    break;
                }
        }
        return wrong;
    }
    std::vector<EngineStampItemUV> stampsNow() const
    {
        return emittedStampsUV(
            *action->brush, static_cast<const DataEmitterStroke&>(*action->brush->stampsEmitter), *action->strokes[0]);
    }
    QString savePng(const std::vector<uint8_t>& px, const QString& name)
    {
        QImage image(kSize, kSize, QImage::Format_RGBA8888);
        for (int y = 0; y < kSize; ++y)
            std::memcpy(image.scanLine(y), &px[size_t(y) * kSize * 4], size_t(kSize) * 4);
        const QString path = dir.filePath(name);
        EXPECT_TRUE(image.save(path));
        return path;
    }
    // ImageMagick's count of differing pixels beyond 0.5 %.
    static QString differingPixels(const QString& a, const QString& b)
    {
        QProcess p;
        p.start(QStringLiteral("/usr/bin/compare"),
            { QStringLiteral("-metric"), QStringLiteral("AE"), QStringLiteral("-fuzz"), QStringLiteral("0.5%"), a, b,
                QStringLiteral("null:") });
        EXPECT_TRUE(p.waitForFinished(60000));
        return QString::fromUtf8(p.readAllStandardError()).trimmed();
    }

    QTemporaryDir dir;
    uint64_t uid = 1;
    uint64_t stackUid = 0;
    DataActionPaint* action = nullptr;
    UidIndex uids;
    // (u, v, 1) to the quad's object position, as the engine's mesh cache holds it.
    Eigen::Matrix<double, 3, 3> quad3D = Eigen::Matrix<double, 3, 3>::Identity();
    CountingDrawing* drawing = nullptr;
};

TEST_F(StrokePaintsTest, AUvStrokePaintsTheReferenceAndGrowsByItsNewStampsOnly)
{
    // A first frame makes the engine's resources, where the counting drawing goes.
    setDocument(24, false);
    renderBoth();
    installDrawing();
    setDocument(24, false, 1000);
    renderBoth();
    const std::vector<EngineStampItemUV> first = stampsNow();
    ASSERT_GT(first.size(), 30u);
    EXPECT_EQ(drawing->stampsDrawn.load(), first.size());
    const Coverage cov = coverageOf(first, 1.f);
    const float grey[1] = { kRough };
    const std::vector<uint8_t> before = pixelsOf(*results[0]);
    EXPECT_EQ(wrongTexels(before, cov, kColour.data(), 4), 0);
    EXPECT_EQ(wrongTexels(pixelsOf(*results[1]), cov, grey, 2), 0);

    // 8 more points: only their stamps are drawn, over what was kept, into the blocks under them.
    appendPoints(*action->strokes[0], 8);
    drawing->stampsDrawn = 0;
    drawing->takeTargetRects();
    frontEnd->update(document, { { action->strokes[0]->uid, DataStroke::staticDescriptor(), kPointsField } }, uids);
    renderBoth();
    const std::vector<EngineStampItemUV> grown = stampsNow();
    ASSERT_GT(grown.size(), first.size());
    EXPECT_EQ(drawing->stampsDrawn.load(), grown.size() - first.size());
    const std::vector<uint8_t> appended = pixelsOf(*results[0]);
    EXPECT_EQ(wrongTexels(appended, coverageOf(grown, 1.f), kColour.data(), 4), 0);
    const std::vector<EngineStampItemUV> fresh(grown.begin() + std::ptrdiff_t(first.size()), grown.end());
    const EngineRect inner = blocksUnder(fresh, 0.0);
    const EngineRect outer = blocksUnder(fresh, 1.0);
    const std::vector<EngineRect> rects = drawing->takeTargetRects();
    ASSERT_FALSE(rects.empty());
    for (const EngineRect& r : rects) {
        // At least the blocks whose texels the new squares cover, at most those within a pixel of them.
        EXPECT_TRUE(r.x0 <= inner.x0 && r.y0 <= inner.y0 && r.x1 >= inner.x1 && r.y1 >= inner.y1)
            << r.x0 << "," << r.y0 << " - " << r.x1 << "," << r.y1;
        EXPECT_TRUE(r.x0 >= outer.x0 && r.y0 >= outer.y0 && r.x1 <= outer.x1 && r.y1 <= outer.y1)
            << r.x0 << "," << r.y0 << " - " << r.x1 << "," << r.y1;
    }
    int changedOutside = 0;
    for (int32_t y = 0; y < kSize; ++y)
        for (int32_t x = 0; x < kSize; ++x) {
            const size_t i = (size_t(y) * kSize + size_t(x)) * 4;
            const bool changed = std::memcmp(&before[i], &appended[i], 4) != 0;
            changedOutside += changed && !(x >= inner.x0 && x < inner.x1 && y >= inner.y0 && y < inner.y1);
        }
    EXPECT_EQ(changedOutside, 0) << "texels changed outside the blocks under the new stamps";

    // The whole stroke from nothing (new mirrors) gives the same pixels.
    setDocument(32, false, 2000);
    renderBoth();
    EXPECT_EQ(drawing->stampsDrawn.load(), grown.size() - first.size() + grown.size());
    const std::vector<uint8_t> scratch = pixelsOf(*results[0]);
    EXPECT_EQ(differingPixels(savePng(appended, "appended.png"), savePng(scratch, "scratch.png")), "0");
}

// The same stroke painted in 3-D, seen head-on: mesh stamps over the quad's triangles, the surface at stamp
// depth 0, against the reference of the engine's own stamps.
TEST_F(StrokePaintsTest, AHeadOnStrokeInThreeDimensionsPaintsItsMeshStamps)
{
    // A first render builds the mesh cache, where the quad's placement is read (the scene import centres and
    // scales it); the stroke is then aimed at the quad through it.
    setDocument(0, false, 1, true);
    renderBoth(false);
    quad3D = quadUvToObject();
    ASSERT_GT(quad3D.col(0).norm(), 0.0);
    setDocument(24, false, 1000, true);
    renderBoth();
    const std::vector<EngineStampItem3D> stamps = engineMeshStamps();
    ASSERT_GT(stamps.size(), 20u);
    const Coverage cov = meshCoverageOf(stamps, quad3D);
    int covered = 0;
    for (double c : cov.c)
        covered += c > 0;
    EXPECT_GT(covered, 500);
    const float grey[1] = { kRough };
    EXPECT_EQ(wrongTexels(pixelsOf(*results[0]), cov, kColour.data(), 4), 0);
    EXPECT_EQ(wrongTexels(pixelsOf(*results[1]), cov, grey, 2), 0);
}

TEST_F(StrokePaintsTest, AJitteredSourceOfZeroJitterGivesTheColourisedPixels)
{
    setDocument(24, false);
    renderBoth();
    installDrawing();
    setDocument(24, false, 1000);
    renderBoth();
    const std::vector<uint8_t> colourised = pixelsOf(*results[0]);
    setDocument(24, true, 2000);
    renderBoth();
    const std::vector<uint8_t> carried = pixelsOf(*results[0]);
    ASSERT_EQ(carried.size(), colourised.size());
    int worst = 0;
    int painted = 0;
    for (size_t i = 0; i < carried.size(); ++i) {
        worst = std::max(worst, std::abs(int(carried[i]) - int(colourised[i])));
        painted += (i % 4 == 3) && colourised[i] != 0;
    }
    EXPECT_GT(painted, 500);
    EXPECT_LE(worst, 1);
}

} // namespace
} // namespace Qvx::PaintEngine::Test
