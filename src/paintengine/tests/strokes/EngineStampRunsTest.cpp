#include "paintengine/src/strokes/EngineStampRuns.h"

#include "paintdata/src/DataStrokes.h"
#include "paintengine/src/strokes/EngineEmitterEvalBase.h"
#include "paintengine/src/strokes/EngineStampsRenderContext.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace Qvx::PaintEngine {
namespace {

using namespace PaintData;

class RangeEvaluator : public EngineEmitterEvalBase
{
public:
    RangeEvaluator()
        : EngineEmitterEvalBase(nullptr)
    {
    }
    void prepare(EngineBrushContext&) override { }
    uint64_t end() const override { return 0; }
    bool isBefore(uint64_t) const override { return false; }
};

Matrix4 translation(float x, float y, float z)
{
    Matrix4 m = Matrix4::Identity();
    m(0, 3) = x;
    m(1, 3) = y;
    m(2, 3) = z;
    return m;
}

struct Strokes
{
    DataStroke& add(DataViewType view, const Matrix4& viewMatrix, uint32_t duplicates = 0)
    {
        owned.push_back(std::make_unique<DataStroke>());
        DataStroke& s = *owned.back();
        s.viewType = view;
        s.viewMatrix = viewMatrix;
        s.projectionMatrix = Matrix4::Identity();
        s.duplicateMatrix = Matrix4::Identity();
        s.duplicateCount = duplicates;
        list.push_back(&s);
        return s;
    }
    std::vector<std::unique_ptr<DataStroke>> owned;
    std::vector<const DataStroke*> list;
};

// Grouping, strokes with the same view, projection and duplication form one run; any difference starts a new
// one; without grouping every stroke from the start forms one run.
TEST(EngineStampRuns, RunsGroupStrokesOfTheSameViewAndDuplication)
{
    Strokes s;
    s.add(DataViewType_3D, translation(0, 0, -5));
    s.add(DataViewType_3D, translation(0, 0, -5));
    s.add(DataViewType_3D, translation(1, 0, -5)); // another view matrix
    s.add(DataViewType_3D, translation(1, 0, -5), 2);
    DataStroke& d = s.add(DataViewType_3D, translation(1, 0, -5), 2);
    s.add(DataViewType_2D, translation(1, 0, -5), 2);
    RangeEvaluator fresh;
    const struct
    {
        uint64_t f;
        bool grouping;
        uint64_t end;
    } cases[] = {
        { 0, true, 2 },
        { 2, true, 3 },
        { 3, true, 5 },
        { 5, true, 6 },
        { 0, false, 6 },
        { 3, false, 6 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(strokeRunEnd(s.list.data(), s.list.size(), c.f, c.grouping, &fresh), c.end)
            << c.f << " " << c.grouping;

    // The duplicate matrix counts only for strokes with duplicates.
    d.duplicateMatrix = translation(0, 3, 0);
    EXPECT_EQ(strokeRunEnd(s.list.data(), s.list.size(), 3, true, &fresh), 4u);
    s.owned[0]->duplicateMatrix = translation(0, 3, 0);
    EXPECT_EQ(strokeRunEnd(s.list.data(), s.list.size(), 0, true, &fresh), 2u);

    // An evaluator that covered strokes [0, 2) before resumes at its last stroke and extends from there.
    RangeEvaluator used;
    used.update(0, 2);
    s.owned[2]->viewMatrix = translation(0, 0, -5);
    EXPECT_EQ(strokeRunEnd(s.list.data(), s.list.size(), 0, true, &used), 3u);
}

// The projection's first eight values land at column-major 0, 1, 3, 4, 5, 7, 12, 13; (2, 2) and (3, 3) are 1.
TEST(EngineStampRuns, TheProjectionIsPlacedInTheFourByFour)
{
    Matrix3 p;
    for (int i = 0; i < 9; ++i)
        p.data()[i] = float(i + 1);
    const Eigen::Matrix4f m = projectionInstance(p);
    const float want[16] = { 1, 2, 0, 3, 4, 5, 0, 6, 0, 0, 1, 0, 7, 8, 0, 1 };
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m.data()[i], want[i]) << i;
}

// A 3-D stroke's instances are projection x projection matrix x view matrix, then times the duplicate matrix
// per copy when the action projects duplicates; a 2-D stroke keeps the projection alone.
TEST(EngineStampRuns, InstanceTransformsOfARun)
{
    Matrix3 identity = Matrix3::Identity();
    Strokes s;
    DataStroke& threeD = s.add(DataViewType_3D, translation(0, 0, -5), 2);
    threeD.projectionMatrix = Matrix4::Identity() * 2.f;
    threeD.projectionMatrix(3, 3) = 1.f;
    threeD.duplicateMatrix = translation(1, 0, 0);

    EngineStampsRenderContext context;
    setRunInstances(context, identity, true, threeD);
    EXPECT_EQ(context.instanceCount, 3u);
    EXPECT_EQ(context.duplicates, 2);
    EXPECT_EQ(context.strokeSpace, 0);
    for (int i = 0; i < 3; ++i) {
        // diag(2, 2, 2, 1) x translate(i, 0, -5): column 3 is (2i, 0, -10, 1).
        EXPECT_EQ(context.instances[size_t(i)][0], 2.f) << i;
        EXPECT_EQ(context.instances[size_t(i)][12], 2.f * float(i)) << i;
        EXPECT_EQ(context.instances[size_t(i)][13], 0.f) << i;
        EXPECT_EQ(context.instances[size_t(i)][14], -10.f) << i;
        EXPECT_EQ(context.instances[size_t(i)][15], 1.f) << i;
    }

    // Duplicates not projected: one transform, no duplicates.
    EngineStampsRenderContext plain;
    setRunInstances(plain, identity, false, threeD);
    EXPECT_EQ(plain.instanceCount, 3u);
    EXPECT_EQ(plain.duplicates, 0);
    EXPECT_EQ(plain.instances[1], EngineStampsRenderContext::Matrix {});

    // A 2-D stroke: stroke space 1, the placed projection only.
    Matrix3 p = Matrix3::Identity();
    p(0, 2) = 0.25f; // column-major position 6, which is placed at 12
    DataStroke& flat = s.add(DataViewType_2D, translation(0, 0, -5));
    setRunInstances(context, p, true, flat);
    EXPECT_EQ(context.instanceCount, 1u);
    EXPECT_EQ(context.duplicates, 0);
    EXPECT_EQ(context.strokeSpace, 1);
    EXPECT_EQ(context.instances[0][12], 0.25f);
    EXPECT_EQ(context.instances[0][14], 0.f);
}

// More copies than the 16 transforms: clamped at 16, every one of them filled.
TEST(EngineStampRuns, MoreThanSixteenInstancesAreClamped)
{
    Strokes s;
    DataStroke& many = s.add(DataViewType_3D, Matrix4::Identity(), 40);
    many.duplicateMatrix = translation(1, 0, 0);
    EngineStampsRenderContext context;
    for (int round = 0; round < 2; ++round) {
        setRunInstances(context, Matrix3::Identity(), true, many);
        EXPECT_EQ(context.instanceCount, EngineStampsRenderContext::kMaxInstances);
        EXPECT_EQ(context.duplicates, 15);
        EXPECT_EQ(context.instances[15][12], 15.f);
    }
}

} // namespace
} // namespace Qvx::PaintEngine
