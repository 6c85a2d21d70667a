// Clone and smudge strokes in mesh space paint through the front end: a 256 x 256 texture set whose layer
// holds a paint action (a red band along v = 0.49 from u = 0.3 to 0.525, drawn in UV space) and above it a
// clone or smudge action whose stroke is aimed at the quad in 3-D, head-on, with a camera-aligned brush (mesh
// stamps). The read-back is checked texel by texel against a model built from the engine's own stamps:
// - clone: each destination stamp (odd positions) shows the content under its source stamp (the one before
//   it): a texel inside a destination square maps to the destination stamp's square position, and that
//   position under the source stamp is the quad point the content comes from;
// - smudge: the band's colour reaches every texel under the stroke beyond the band's end, carried stamp by
//   stamp, and nothing outside the stamps changes.
// Texels within a texel and a half of the stamps' outline, and texels whose source neighbourhood is not of one
// colour (band edges, which the copy's filtering softens), are left out of the comparison.

#include "paintdata/src/DataActions.h"
#include "paintdata/src/DataBrushActions.h"
#include "paintdata/src/DataBrushes.h"
#include "paintdata/src/DataLayers.h"
#include "paintdata/src/DataSources.h"
#include "paintdata/src/DataStrokes.h"
#include "paintengine/src/actions/EngineActionBrushBase.h"
#include "paintengine/src/core/EngineBackEnd.h"
#include "paintengine/src/core/EngineObjectRegistry.h"
#include "paintengine/src/mirrors/EngineMaterial.h"
#include "paintengine/src/mirrors/EngineMeshCache.h"
#include "paintengine/src/strokes/EngineEmitterStroke.h"
#include "paintengine/src/strokes/EngineStampOrigin.h"
#include "paintengine/src/strokes/EngineStampsConsumerCopyBase3D.h"
#include "paintengine/tests/support/FrontEndDocumentBuilder.h"
#include "paintengine/tests/support/FrontEndFixture.h"
#include "paintengine/tests/support/FrontEndMeshReadBack.h"
#include "paintengine/tests/support/GlslValidation.h"
#include "paintengine/tests/support/QuadSceneFixture.h"
#include "paintengine/tests/support/SceneFixture.h"
#include "paintengine/tests/support/StrokeAlongPath.h"

#include <Eigen/Dense>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace Qvx::PaintEngine::Test {
namespace {

constexpr int kSize = 256;
constexpr float kBandV = 0.49f;
const std::array<float, 3> kRed { 0.9f, 0.2f, 0.1f };

using Texels = std::vector<uint8_t>;
using UvToObject = Eigen::Matrix<double, 3, 3>;

// The stamp square position (x, y in 0..1 inside) of a texel centre's quad point.
Eigen::Vector2d stampPosition(const EngineStampItem3D& stamp, const UvToObject& quad, int x, int y)
{
    const Eigen::Matrix4d m = Eigen::Map<const Eigen::Matrix4f>(stamp.transform).cast<double>();
    const Eigen::Vector3d object = quad * Eigen::Vector3d((x + 0.5) / kSize, (y + 0.5) / kSize, 1.0);
    return (m * object.homogeneous()).head<2>();
}

// Inside the stamp square, and how far inside in texels (negative outside).
double depthInside(const EngineStampItem3D& stamp, const UvToObject& quad, int x, int y)
{
    const Eigen::Matrix4d m = Eigen::Map<const Eigen::Matrix4f>(stamp.transform).cast<double>();
    // Stamp units per texel along the square's sides.
    const double perTexel = m.topLeftCorner<2, 2>().norm() / std::sqrt(2.0) / kSize * quad.col(0).norm();
    const Eigen::Vector2d p = stampPosition(stamp, quad, x, y);
    const double inside = std::min({ p.x(), 1.0 - p.x(), p.y(), 1.0 - p.y() });
    return inside / perTexel;
}

// The UV of the quad point at stamp square position `p` of `stamp`.
Eigen::Vector2d uvAtStampPosition(const EngineStampItem3D& stamp, const UvToObject& quad, const Eigen::Vector2d& p)
{
    const Eigen::Matrix4d m = Eigen::Map<const Eigen::Matrix4f>(stamp.transform).cast<double>();
    Eigen::Matrix<double, 4, 3> uvToHomogeneous = Eigen::Matrix<double, 4, 3>::Zero();
    uvToHomogeneous.topRows<3>() = quad;
    uvToHomogeneous(3, 2) = 1.0;
    const Eigen::Matrix<double, 4, 3> a = m * uvToHomogeneous;
    // a.row(0) . (u, v, 1) = p.x, a.row(1) . (u, v, 1) = p.y.
    Eigen::Matrix2d lhs;
    lhs << a(0, 0), a(0, 1), a(1, 0), a(1, 1);
    const Eigen::Vector2d rhs(p.x() - a(0, 2), p.y() - a(1, 2));
    return lhs.inverse() * rhs;
}

const uint8_t* texel(const Texels& px, int x, int y)
{
    return &px[(size_t(y) * kSize + size_t(x)) * 4];
}

bool sameTexel(const uint8_t* a, const uint8_t* b, int tolerance)
{
    for (int k = 0; k < 4; ++k)
        if (std::abs(int(a[k]) - int(b[k])) > tolerance)
            return false;
    return true;
}

// Whether every texel within `r` of (x, y) equals it in `px` (the texels out of the image count as different).
bool flatAround(const Texels& px, int x, int y, int r)
{
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
            const int sx = x + dx;
            const int sy = y + dy;
            if (sx < 0 || sy < 0 || sx >= kSize || sy >= kSize || !sameTexel(texel(px, sx, sy), texel(px, x, y), 0))
                return false;
        }
    return true;
}

bool isBand(const uint8_t* t)
{
    return t[3] > 250 && std::abs(int(t[0]) - int(kRed[0] * 255.f + 0.5f)) <= 3
        && std::abs(int(t[1]) - int(kRed[1] * 255.f + 0.5f)) <= 3;
}

class MeshCopyStrokeTest : public QuadFrontEndTest
{
protected:
    enum class Copy
    {
        None,
        Clone,
        Smudge,
    };

    // Seen head-on from 5 units above the quad's centre, down -z, with a focal length of 1.5: one object unit
    // at that depth is 0.15 of the view. `points` points 0.025 apart in u from (u0, v); the clone offset is
    // the view offset of the UV offset (0, offsetV).
    std::unique_ptr<DataStroke> headOnStroke(float u0, float v, int points, float offsetV)
    {
        auto s = strokeAlong(uid++, Float2(0.f, 0.f), Float2(0.f, 0.f), 0);
        const Eigen::Vector3d centre = quad3D * Eigen::Vector3d(0.5, 0.5, 1.0);
        viewDownZ(*s, Eigen::Vector3f(float(centre.x()), float(centre.y()), float(centre.z()) + 5.f));
        const Eigen::Vector3d offset = 0.15 * quad3D.col(1) * double(offsetV);
        s->cloneTranslation = Float2(float(offset.x()), float(offset.y()));
        for (int i = 0; i < points; ++i) {
            const Eigen::Vector3d p = quad3D * Eigen::Vector3d(u0 + 0.025 * i, v, 1.0) - centre;
            DataStrokeKey key;
            key.position = Float2(0.5f + 0.15f * float(p.x()), 0.5f + 0.15f * float(p.y()));
            key.time = float(i) * 0.05f;
            s->points.push_back(key);
        }
        return s;
    }
    std::unique_ptr<DataStroke> uvStroke(float u0, float v, int points)
    {
        return strokeAlong(uid++, Float2(u0, v), Float2(0.025f, 0.f), points);
    }
    // A brush of `size` in UV: in UV space, or camera-aligned in object units.
    std::unique_ptr<DataBrush> brush(float size, bool mesh)
    {
        std::unique_ptr<DataBrush> b = uvBrush(uid, mesh ? size * float(quad3D.col(0).norm()) : size);
        if (mesh) {
            b->brushSizeSpace = DataBrushSizeSpace_Object;
            b->alignment = DataBrushAlignment_Camera;
        }
        return b;
    }
    std::unique_ptr<DataSourceUniform> uniform(std::array<float, 3> c)
    {
        return uniformSource(uid++, DataChannelType_BaseColor, Float3(c[0], c[1], c[2]));
    }
    // The band below, and above it a copy action with a head-on stroke; `uidBase` apart so that the mirrors
    // are made anew.
    // `mirrored`: the copy stroke has a symmetry copy mirrored across v = 0.5 (its sources fall where the
    // stroke's own do, its destinations at v = 0.375).
    void setDocument(Copy kind, uint64_t uidBase, float copySize = 0.04f, bool mirrored = false)
    {
        document = DataDocument();
        uid = uidBase;
        TextureSetSkeleton set = textureSetSkeleton(
            uid, quad.materialUid, Int2(8, 8), { { DataChannelType_BaseColor, DataChannelFormat_RGB8 } });
        stackUid = set.layers->uid;
        DataStackActions& actions = addPaintLayer(uid, *set.layers);
        auto paint = brushAction<DataActionPaint>(uid++);
        paint->sourceColor.pushBack(uniform(kRed));
        paint->brush.reset(brush(0.04f, false));
        paint->strokes.pushBack(uvStroke(0.3f, kBandV, 10));
        actions.items.pushBack(std::move(paint));
        copy = nullptr;
        std::unique_ptr<DataActionBrushBase> c;
        if (kind == Copy::Clone) {
            c = std::make_unique<DataActionClone>();
            c->brush.reset(brush(copySize, true));
            c->strokes.pushBack(headOnStroke(0.25f, 0.625f, 20, -0.125f));
            if (mirrored) {
                DataStroke& s = *c->strokes[0];
                const Eigen::Vector3d centre = quad3D * Eigen::Vector3d(0.5, 0.5, 1.0);
                const Eigen::Vector3d across = quad3D.col(1).normalized();
                // The reflection across the plane through the centre normal to the quad's v direction.
                Eigen::Matrix4d m = Eigen::Matrix4d::Identity();
                m.topLeftCorner<3, 3>() -= 2.0 * across * across.transpose();
                m.topRightCorner<3, 1>() = 2.0 * across * across.dot(centre);
                s.duplicateCount = 1;
                s.duplicateMatrix = m.cast<float>();
            }
        } else if (kind == Copy::Smudge) {
            c = std::make_unique<DataActionSmudge>();
            c->brush.reset(brush(0.03f, true));
            c->strokes.pushBack(headOnStroke(0.4f, kBandV, 13, 0.f));
        }
        if (c) {
            everyChannelBrushAction(*c, uid++);
            c->sourceTransparent.pushBack(uniform({ 1.f, 1.f, 1.f }));
            copy = c.get();
            actions.items.pushBack(std::move(c));
        }
        document.materials.pushBack(std::move(set.material));
        frontEnd->setDocument(document);
        frontEnd->setSceneResources(quad.resources());
    }
    Texels render()
    {
        result = registerChannel(stackUid, DataChannelType_BaseColor, PostProcessSettings::Single);
        EXPECT_NE(result, nullptr);
        if (!result)
            return {};
        EXPECT_TRUE(renderAndWait());
        EXPECT_EQ(result->status(), EngineResult::TextureDelivered);
        OglUtils::OglTextureDesc desc;
        Texels px = resultTexels(*result, desc);
        EXPECT_EQ(desc.width, uint32_t(kSize));
        EXPECT_EQ(desc.height, uint32_t(kSize));
        return px;
    }
    // The band alone; its first frame builds the mesh cache, where the quad's placement is read.
    Texels renderBand(uint64_t uidBase = 1)
    {
        setDocument(Copy::None, uidBase);
        Texels px = render();
        quad3D = quadUvToObject();
        return px;
    }
    // The affine map from (u, v, 1) to the quad's object position, as the engine's mesh cache holds it.
    UvToObject quadUvToObject() const { return meshUvToObject(*frontEnd, document.materials[0]->uid); }
    // The copy action's mesh stamps as its engine emitter holds them, read once the engine is idle.
    std::vector<EngineStampItem3D> copyStamps() const { return heldMeshStamps(*frontEnd, copy->uid); }
    // Where a texel lies against the union of `stamps` (every `step`-th from `first`): well inside it, with the
    // last stamp holding its centre (drawn last, it decides the texel), well outside, or within a texel and a
    // half of the union's outline (null, and `nearEdge` set).
    static const EngineStampItem3D* coveringStamp(const std::vector<EngineStampItem3D>& stamps, size_t first,
        size_t step, const UvToObject& quad, int x, int y, bool& nearEdge)
    {
        const EngineStampItem3D* last = nullptr;
        double deepest = -1e9;
        for (size_t i = first; i < stamps.size(); i += step) {
            const double d = depthInside(stamps[i], quad, x, y);
            deepest = std::max(deepest, d);
            if (d > 0.0)
                last = &stamps[i];
        }
        nearEdge = std::abs(deepest) < 1.5;
        return nearEdge ? nullptr : last;
    }

    // A clone stroke of stamps of `size` over the band, against the model; at least `checked` texels compared
    // inside the destinations and `moved` of them showing the band where it was not.
    void cloneAndCheck(float size, bool mirrored, int checked, int moved, uint64_t uidBase)
    {
        const Texels before = renderBand(uidBase);
        ASSERT_GT(quad3D.col(0).norm(), 0.0);
        setDocument(Copy::Clone, uidBase + 2000, size, mirrored);
        const Texels after = render();

        ASSERT_EQ(before.size(), size_t(kSize) * kSize * 4);
        ASSERT_EQ(after.size(), before.size());
        const std::vector<EngineStampItem3D> stamps = copyStamps();
        ASSERT_GE(stamps.size(), 8u);
        ASSERT_EQ(stamps.size() % 2, 0u) << "sources and destinations in pairs";

        int wrong = 0;
        int movedBand = 0;
        int checkedInside = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                bool nearEdge = false;
                const EngineStampItem3D* destination = coveringStamp(stamps, 1, 2, quad3D, x, y, nearEdge);
                if (nearEdge)
                    continue;
                const uint8_t* got = texel(after, x, y);
                const uint8_t* want = texel(before, x, y);
                if (destination) {
                    // Its source is the stamp written just before it.
                    const EngineStampItem3D& source = stamps[size_t(destination - stamps.data()) - 1];
                    const Eigen::Vector2d uv
                        = uvAtStampPosition(source, quad3D, stampPosition(*destination, quad3D, x, y));
                    const int sx = int(std::floor(uv.x() * kSize));
                    const int sy = int(std::floor(uv.y() * kSize));
                    if (!flatAround(before, sx, sy, 2))
                        continue;
                    want = texel(before, sx, sy);
                    ++checkedInside;
                    movedBand += isBand(want) && !isBand(texel(before, x, y));
                }
                if (!sameTexel(got, want, 3)) {
                    if (wrong < 5)
                        ADD_FAILURE() << "texel " << x << ", " << y << (destination ? " inside" : " outside") << " got "
                                      << int(got[0]) << " " << int(got[1]) << " " << int(got[2]) << " " << int(got[3])
                                      << " want " << int(want[0]) << " " << int(want[1]) << " " << int(want[2]) << " "
                                      << int(want[3]);
                    ++wrong;
                }
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(checkedInside, checked) << "texels compared inside the destinations";
        EXPECT_GT(movedBand, moved) << "band texels moved where the band was not";
    }

    uint64_t uid = 1;
    uint64_t stackUid = 0;
    DataActionBrushBase* copy = nullptr;
    UvToObject quad3D = UvToObject::Identity();
};

// Small stamps are queued with the mesh triangles under them; stamps too large for the triangle query are
// copied from, and drawn over, the whole mesh.
TEST_F(MeshCopyStrokeTest, AMeshCloneStrokeShowsTheContentUnderEachSourceStampInsideItsDestination)
{
    struct Row
    {
        float size;
        bool mirrored;
        int checked;
        int moved;
    };
    uint64_t uidBase = 1;
    for (const Row& row :
        { Row { 0.04f, false, 600, 300 }, Row { 0.5f, false, 600, 300 }, Row { 0.04f, true, 1200, 500 } }) {
        SCOPED_TRACE(testing::Message() << row.size << (row.mirrored ? " mirrored" : ""));
        cloneAndCheck(row.size, row.mirrored, row.checked, row.moved, uidBase);
        uidBase += 10000;
    }
}

TEST_F(MeshCopyStrokeTest, AMeshSmudgeStrokeCarriesTheBandPastItsEndAndChangesNothingOutsideItsStamps)
{
    const Texels before = renderBand();
    ASSERT_GT(quad3D.col(0).norm(), 0.0);
    setDocument(Copy::Smudge, 2000);
    const Texels after = render();
    ASSERT_EQ(after.size(), before.size());
    const std::vector<EngineStampItem3D> stamps = copyStamps();
    ASSERT_GT(stamps.size(), 10u);

    int changedOutside = 0;
    int carried = 0;
    int beyondBand = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            bool nearEdge = false;
            const EngineStampItem3D* under = coveringStamp(stamps, 0, 1, quad3D, x, y, nearEdge);
            if (nearEdge)
                continue;
            if (!under) {
                changedOutside += !sameTexel(texel(after, x, y), texel(before, x, y), 3);
                continue;
            }
            // Transparent before: what arrives there was carried from the band stamp by stamp.
            if (texel(before, x, y)[3] != 0)
                continue;
            ++beyondBand;
            const uint8_t* t = texel(after, x, y);
            carried += t[3] > 128 && std::abs(int(t[0]) - int(kRed[0] * 255.f + 0.5f)) <= 10
                && std::abs(int(t[1]) - int(kRed[1] * 255.f + 0.5f)) <= 10;
        }
    EXPECT_EQ(changedOutside, 0) << "texels changed outside the stamps";
    EXPECT_GT(beyondBand, 100) << "texels under the stroke beyond the band's end";
    EXPECT_EQ(carried, beyondBand) << "texels beyond the band's end that received its colour";
}

// Both forms of the stamp-space copy program, the colour one and the normal channel's, which no read-back here
// reaches.
TEST(MeshCopyProgramTest, ReferenceCompilerAcceptsBothForms)
{
    if (!haveGlslangValidator())
        GTEST_SKIP() << "no glslangValidator";
    std::vector<std::pair<std::string, std::string>> stages;
    for (bool normal : { false, true }) {
        const std::pair<std::string, std::string> texts = stampSpaceCopyProgramTexts(normal);
        stages.push_back({ "vert", texts.first });
        stages.push_back({ "frag", texts.second });
    }
    expectStagesCompile(stages, "meshcopy");
}

} // namespace
} // namespace Qvx::PaintEngine::Test
