// A clone stroke paints through the front end: a 256 x 256 texture set whose layer holds a paint action (one
// red band along v = 0.49 from u = 0.3 to 0.525, so that the clone's source squares hold its lower and right
// edges) and above it a clone action whose stroke runs along v = 0.625 from u = 0.25 to 0.725 with the clone
// offset (0, -0.125), rendered with the engine's own stamp drawing over a one-quad scene. The read-back is checked
// by numpy (tests/data/clone_oracle.py) against the render without the clone action: inside the clone's
// destination stamps the band appears moved by 32 texel rows, outside them nothing changed.

#include "data/src/UidIndex.h"
#include "paintdata/src/DataActions.h"
#include "paintdata/src/DataBrushActions.h"
#include "paintdata/src/DataBrushes.h"
#include "paintdata/src/DataLayers.h"
#include "paintdata/src/DataSources.h"
#include "paintdata/src/DataStrokes.h"
#include "paintengine/src/core/BackEndResourceSet.h"
#include "paintengine/src/core/EngineBackEnd.h"
#include "paintengine/src/strokes/EngineBrushContext.h"
#include "paintengine/src/strokes/EngineEmitterStroke.h"
#include "paintengine/src/strokes/EngineStampPagePools.h"
#include "paintengine/src/strokes/EngineStampsConsumerInterface.h"
#include "paintengine/src/tiles/EngineStampsRenderer.h"
#include "paintengine/tests/support/FrontEndDocumentBuilder.h"
#include "paintengine/tests/support/FrontEndFixture.h"
#include "paintengine/tests/support/QuadSceneFixture.h"
#include "paintengine/tests/support/StrokeAlongPath.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <atomic>

namespace Qvx::PaintEngine::Test {
namespace {

constexpr float kOffsetV = -0.125f;

// DataStroke's "points" in its field table.
constexpr uint32_t kPointsField = 4;

// The engine's stamp drawing, counting the UV stamps its drawers draw.
class CountingDrawing : public EngineStampsDrawing
{
    class Drawer : public EngineStampDrawerUV
    {
    public:
        Drawer(std::unique_ptr<EngineStampDrawerUV> inner, std::atomic<uint64_t>* count)
            : inner_(std::move(inner))
            , count_(count)
        {
        }
        void drawRun(EngineStreamBinderSlot& binder, const EngineStampRunUV& run) override
        {
            *count_ += run.count();
            inner_->drawRun(binder, run);
        }

    private:
        std::unique_ptr<EngineStampDrawerUV> inner_;
        std::atomic<uint64_t>* count_;
    };

public:
    std::unique_ptr<EngineStampDrawerUV> createDrawerUV(EngineStampsRenderContext& context) override
    {
        return std::make_unique<Drawer>(EngineStampsDrawing::createDrawerUV(context), &stampsDrawn);
    }
    std::atomic<uint64_t> stampsDrawn { 0 };
};

// The stamps of the stroke, evaluated here on their own; in the clone evaluation (mode 1) sources at even
// positions, each followed by its destination.
std::vector<EngineStampItemUV> strokeStamps(const DataBrush& brush, const DataStroke& stroke, int mode)
{
    return emittedStampsUV(brush, static_cast<const DataEmitterStroke&>(*brush.stampsEmitter), stroke, mode);
}

class CloneStrokeTest : public QuadFrontEndTest
{
protected:
    // `points` points 0.025 apart in u from `u0` along `v`.
    std::unique_ptr<DataStroke> stroke(float u0, float v, int points, float offsetV)
    {
        auto s = strokeAlong(uid++, Float2(u0, v), Float2(0.025f, 0.f), points);
        s->cloneTranslation = Float2(0.f, offsetV);
        return s;
    }
    // `n` more points on from the stroke's last one.
    static void appendPoints(DataStroke& s, int n) { extendStroke(s, Float2(0.025f, 0.f), n); }
    std::unique_ptr<DataBrush> brush(float size) { return uvBrush(uid, size); }
    std::unique_ptr<DataSourceUniform> uniform(std::array<float, 3> c)
    {
        return uniformSource(uid++, DataChannelType_BaseColor, Float3(c[0], c[1], c[2]));
    }
    enum class Copy
    {
        None,
        Clone,
        Smudge,
    };
    // The document with or without a copy action; `uidBase` apart so that the mirrors are made anew.
    void setDocument(Copy kind, uint64_t uidBase)
    {
        document = DataDocument();
        uid = uidBase;
        TextureSetSkeleton set = textureSetSkeleton(uid, quad.materialUid, Int2(widthLog2, heightLog2),
            { { DataChannelType_BaseColor, DataChannelFormat_RGB8 } });
        stackUid = set.layers->uid;
        DataStackActions& actions = addPaintLayer(uid, *set.layers);
        auto paint = brushAction<DataActionPaint>(uid++);
        paint->sourceColor.pushBack(uniform({ 0.9f, 0.2f, 0.1f }));
        paint->brush.reset(brush(0.04f));
        paint->strokes.pushBack(stroke(0.3f, 0.49f, 10, 0.f));
        paintAction = paint.get();
        if (withPaint)
            actions.items.pushBack(std::move(paint));
        copy = nullptr;
        std::unique_ptr<DataActionBrushBase> c;
        if (kind == Copy::Clone) {
            c = std::make_unique<DataActionClone>();
            c->brush.reset(brush(0.04f));
            c->strokes.pushBack(stroke(0.25f, 0.5f - kOffsetV, 20, kOffsetV));
        } else if (kind == Copy::Smudge) {
            c = std::make_unique<DataActionSmudge>();
            c->brush.reset(brush(0.03f));
            c->strokes.pushBack(stroke(0.4f, 0.49f, 13, 0.f));
        }
        if (c) {
            everyChannelBrushAction(*c, uid++);
            c->sourceTransparent.pushBack(uniform({ 1.f, 1.f, 1.f }));
            copy = c.get();
            uids = UidIndex();
            uids.registerObject(c->strokes[0]);
            actions.items.pushBack(std::move(c));
        }
        document.materials.pushBack(std::move(set.material));
        frontEnd->setDocument(document);
        frontEnd->setSceneResources(quad.resources());
    }
    std::vector<uint8_t> render()
    {
        result = registerChannel(stackUid, DataChannelType_BaseColor, PostProcessSettings::Single);
        EXPECT_NE(result, nullptr);
        if (!result)
            return {};
        EXPECT_TRUE(renderAndWait());
        if (!withPaint && result->status() != EngineResult::TextureDelivered)
            return {};
        EXPECT_EQ(result->status(), EngineResult::TextureDelivered);
        OglUtils::OglTextureDesc desc;
        std::vector<uint8_t> px = resultTexels(*result, desc);
        EXPECT_EQ(desc.width, uint32_t(width));
        EXPECT_EQ(desc.height, uint32_t(height));
        return px;
    }
    // A clone stroke over the paint band, then six more points.
    void cloneAndGrow()
    {
        const std::vector<uint8_t> before = renderWithoutCopy();
        setDocument(Copy::Clone, 2000);
        const std::vector<uint8_t> after = render();
        ASSERT_EQ(before.size(), size_t(width) * size_t(height) * 4);
        ASSERT_EQ(after.size(), before.size());

        const std::vector<EngineStampItemUV> stamps = cloneStamps();
        ASSERT_GT(stamps.size(), 20u);
        const size_t painted = strokeStamps(*paintAction->brush, *paintAction->strokes[0], 0).size();
        EXPECT_EQ(drawing->stampsDrawn.load(), painted + stamps.size() / 2)
            << "the paint stamps, then the clone's destinations, one draw each";
        expectMovedInside(before, after, stamps);

        // Six more points: only their destinations are drawn, over the kept output, and the whole grown stroke
        // shows the moved content.
        appendPoints(*copy->strokes[0], 6);
        drawing->stampsDrawn = 0;
        frontEnd->update(document, { { copy->strokes[0]->uid, DataStroke::staticDescriptor(), kPointsField } }, uids);
        const std::vector<uint8_t> grown = render();
        const std::vector<EngineStampItemUV> more = cloneStamps();
        ASSERT_GT(more.size(), stamps.size());
        EXPECT_EQ(drawing->stampsDrawn.load(), (more.size() - stamps.size()) / 2);
        expectMovedInside(before, grown, more);
    }
    // The layer without a copy action; this first frame makes the engine's resources, where the counting
    // drawing then goes.
    std::vector<uint8_t> renderWithoutCopy()
    {
        setDocument(Copy::None, 1);
        std::vector<uint8_t> px = render();
        auto owned = std::make_unique<CountingDrawing>();
        drawing = owned.get();
        frontEnd->backEnd()->resourceSet()->setStampDrawing(std::move(owned));
        return px;
    }
    // The clone's stamps now, each destination checked against its source.
    std::vector<EngineStampItemUV> cloneStamps()
    {
        std::vector<EngineStampItemUV> stamps = strokeStamps(*copy->brush, *copy->strokes[0], 1);
        EXPECT_EQ(stamps.size() % 2, 0u) << "sources and destinations in pairs";
        for (size_t i = 1; i < stamps.size(); i += 2)
            // Each destination sits where its source is, moved back by the offset.
            EXPECT_NEAR(stamps[i].position[1] + kOffsetV, stamps[i - 1].position[1], 1e-5f);
        return stamps;
    }
    // numpy: inside the destination squares `after` shows `before` moved by the clone offset, outside it
    // equals `before`; the footprint holds painted texels.
    void expectMovedInside(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after,
        const std::vector<EngineStampItemUV>& stamps)
    {
        QString squares;
        QTextStream out(&squares);
        for (size_t i = 1; i < stamps.size(); i += 2)
            // Square in texels: the size is a fraction of the width on both axes.
            out << stamps[i].position[0] << ' ' << stamps[i].position[1] << ' ' << stamps[i].size << ' '
                << stamps[i].size * float(width) / float(height) << '\n';
        out.flush();
        const QString squaresPath = dir.filePath("squares.txt");
        QFile f(squaresPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(squares.toUtf8());
        f.close();
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"),
            { QStringLiteral(LIMNEX_TEST_DATA_DIR "/clone_oracle.py"), save(before, "before.rgba"),
                save(after, "after.rgba"), squaresPath, QString::number(width), QString::number(height),
                QStringLiteral("0"), QString::number(int(-kOffsetV * float(height))) });
        ASSERT_TRUE(p.waitForFinished(60000));
        const QStringList counts = QString::fromUtf8(p.readAllStandardOutput()).split(' ', Qt::SkipEmptyParts);
        ASSERT_EQ(counts.size(), 2) << p.readAllStandardError().toStdString();
        EXPECT_EQ(counts[0].trimmed().toInt(), 0) << "texels that differ from the moved content or the content";
        EXPECT_GT(counts[1].trimmed().toInt(), 300) << "painted texels inside the clone's footprint";
    }
    QString save(const std::vector<uint8_t>& px, const QString& name)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(px.data()), qint64(px.size()));
        return path;
    }

    // The texture set: 2^widthLog2 x 2^heightLog2 texels.
    int widthLog2 = 8;
    int heightLog2 = 8;
    int width = 256;
    int height = 256;
    QTemporaryDir dir;
    uint64_t uid = 1;
    uint64_t stackUid = 0;
    // Whether the layer holds the paint band below the copy action.
    bool withPaint = true;
    DataActionPaint* paintAction = nullptr;
    DataActionBrushBase* copy = nullptr;
    CountingDrawing* drawing = nullptr;
    UidIndex uids;
};

TEST_F(CloneStrokeTest, AUvCloneStrokeCopiesTheContentByItsOffsetInsideItsStampsAndGrowsByItsNewStampsOnly)
{
    cloneAndGrow();
}

// The same on 2048 x 2048, four output tiles: the stamps are drawn into the work surface, which the tiles are
// prepared from; the stroke crosses the tile border at u = 0.5.
TEST_F(CloneStrokeTest, AUvCloneStrokeAcrossOutputTilesCopiesAndGrowsTheSame)
{
    widthLog2 = heightLog2 = 11;
    width = height = 2048;
    cloneAndGrow();
}

} // namespace
} // namespace Qvx::PaintEngine::Test

namespace Qvx::PaintEngine::Test {
namespace {

// A smudge stroke from inside the band to well past its end: every stamp lays what lay under the stamp before
// it, as the target holds it then, so the band's colour is carried along the whole path; the first stamp
// draws nothing, and nothing outside the stamps changes.
TEST_F(CloneStrokeTest, ASmudgeStrokeCarriesTheFirstStampsPixelsAlongItsPath)
{
    const std::vector<uint8_t> before = renderWithoutCopy();
    setDocument(Copy::Smudge, 2000);
    const std::vector<uint8_t> after = render();
    ASSERT_EQ(before.size(), size_t(width) * size_t(height) * 4);
    ASSERT_EQ(after.size(), before.size());
    const std::vector<EngineStampItemUV> stamps = strokeStamps(*copy->brush, *copy->strokes[0], 0);
    ASSERT_GT(stamps.size(), 20u);

    const auto at = [this](const std::vector<uint8_t>& px, int x, int y) {
        const uint8_t* p = &px[(size_t(y) * size_t(width) + size_t(x)) * 4];
        return std::array<int, 4> { p[0], p[1], p[2], p[3] };
    };
    // Texels whose centre lies inside (margin < 0) or near (margin > 0) a stamp's square.
    const auto under = [&](const EngineStampItemUV& s, double x, double y, double margin) {
        const double hx = double(s.size) * width / 2 + margin;
        const double hy = double(s.size) * width / 2 + margin;
        return std::abs(x - double(s.position[0]) * width) < hx && std::abs(y - double(s.position[1]) * height) < hy;
    };
    const std::array<int, 4> band = at(before, int(0.35 * width), int(0.49 * height));
    ASSERT_EQ(band[3], 255) << "the band is opaque";
    int carried = 0;
    int changedOutside = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double cx = x + 0.5;
            const double cy = y + 0.5;
            bool near = false;
            bool inside = false;
            for (const EngineStampItemUV& s : stamps) {
                near = near || under(s, cx, cy, 1.0);
                inside = inside || under(s, cx, cy, -1.0);
            }
            const std::array<int, 4> was = at(before, x, y);
            const std::array<int, 4> now = at(after, x, y);
            if (!near && now != was)
                ++changedOutside;
            // Past the band's end, under the last stamp: the band's colour, carried there stamp by stamp.
            if (inside && under(stamps.back(), cx, cy, -1.0)) {
                EXPECT_EQ(was[3], 0) << x << ", " << y << " lay outside the band before";
                for (size_t k = 0; k < 4; ++k)
                    EXPECT_NEAR(now[k], band[k], 3) << x << ", " << y << " channel " << k;
                ++carried;
            }
        }
    EXPECT_EQ(changedOutside, 0);
    EXPECT_GT(carried, 16);
}

// The same on a surface twice as wide as high (512 x 256): the stamps are square in texels, so their
// squares and the copied rectangles span twice their size in v.
TEST_F(CloneStrokeTest, AUvCloneStrokeOnAWideSurfaceCopiesTheContentByItsOffset)
{
    widthLog2 = 9;
    width = 512;
    cloneAndGrow();
}

// Over nothing (no content below in the layer) clone and smudge draw no stamp and leave nothing.
TEST_F(CloneStrokeTest, OverEmptyContentCloneAndSmudgeDrawNothing)
{
    withPaint = false;
    renderWithoutCopy();
    for (Copy kind : { Copy::Clone, Copy::Smudge }) {
        drawing->stampsDrawn = 0;
        setDocument(kind, kind == Copy::Clone ? 2000 : 3000);
        const std::vector<uint8_t> px = render();
        EXPECT_EQ(drawing->stampsDrawn.load(), 0u);
        EXPECT_EQ(std::count(px.begin(), px.end(), uint8_t(0)), std::ptrdiff_t(px.size())) << "nothing laid down";
    }
}

} // namespace
} // namespace Qvx::PaintEngine::Test
