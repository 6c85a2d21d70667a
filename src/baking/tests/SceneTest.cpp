/*
 * Tests the scene container, its visitors and the scoped progress step with small made-up meshes
 * and a recording context. meshWith builds meshes whose attribute arrays report their release
 * through a counter, which lets the merge test follow shared ownership from one scene to another.
 * The other scene tests check flag filtering, UV slot lookup, defaults and name counts. The last
 * test throws inside a progress step and reads the recorded calls to see that the step was still
 * closed.
 */
#include "baking/src/Scene.h"

#include "baking/src/AbstractBakingContext.h"
#include "baking/src/ProgressStep.h"
#include "baking/src/SceneVisitor.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace Qvx::test {
namespace {

using namespace Qvx::Baking;

// A mesh whose given slots hold one shared float each; `released` counts the arrays let go.
SceneMesh meshWith(const std::string& name, std::int32_t flags, std::vector<int> filled, int* released = nullptr)
{
    // Static, so the address stays valid for every mesh that points at it, and the release
    // callback has nothing to free.
    static const float one = 1.f;
    SceneMesh mesh(1, name);
    mesh.setFlags(flags);
    // The callback keeps the raw counter pointer, so the counter has to outlive the last mesh
    // sharing the array.
    for (int slot : filled)
        mesh.setAttribute(slot, &one, 1, [released] {
            if (released)
                ++*released;
        });
    return mesh;
}

class NameVisitor : public SceneVisitor
{
public:
    using SceneVisitor::SceneVisitor;
    std::vector<std::string> names;
    void visit(const SceneMesh& mesh) override { names.push_back(mesh.name()); }
};

TEST(Scene, VisitorsSeeTheMeshesTheirFilterAllows)
{
    Scene scene;
    scene.addMesh(meshWith("one", 1, {}));
    // Mixes append with addMesh to show that both add to the same list in call order.
    scene.append(meshWith("three", 3, {}));
    scene.addMesh(meshWith("two", 2, {}));
    struct Row
    {
        std::int32_t filter;
        std::vector<std::string> names;
    };
    // A mesh passes when it has all bits of the filter: 3 admits only "three", while 1 admits
    // "one" and "three". The filter -1 admits all of them, although none has every bit set.
    for (const Row& row : std::vector<Row> { { -1, { "one", "three", "two" } }, { 1, { "one", "three" } },
             { 2, { "three", "two" } }, { 3, { "three" } } }) {
        NameVisitor visitor(row.filter, 0);
        scene.accept(visitor);
        EXPECT_EQ(visitor.names, row.names) << row.filter;
    }
    NameVisitor none(-1, 0);
    Scene().accept(none);
    EXPECT_TRUE(none.names.empty());
}

TEST(Scene, UvSetsNamesAndCounts)
{
    // Sets 0 to 7 have a slot, and an index on either side of that range gives None instead of a
    // neighbouring slot.
    EXPECT_EQ(uvSlot(0), UV0);
    EXPECT_EQ(uvSlot(7), UV7);
    EXPECT_EQ(uvSlot(8), None);
    EXPECT_EQ(uvSlot(-1), None);

    // The first two meshes fill slots 0 to 12. The third fills only 0 and 5, so it is the one that
    // makes UV set 1 fail below.
    std::vector<SceneMesh> all { meshWith("a", 2, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 }),
        meshWith("a", 2, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 }), meshWith("A", 2, { 0, 5 }) };
    EXPECT_TRUE(Scene::allHaveUvSet(all, 0));
    EXPECT_FALSE(Scene::allHaveUVSet(all, 1));
    EXPECT_FALSE(Scene::allHaveUvSet({ all[0] }, 8)) << "no ninth UV set, whatever the slots";
    EXPECT_FALSE(Scene::allHaveUvSet({ all[0] }, -1));
    // With no meshes there is none that lacks the set, so the answer is true.
    for (int set = 0; set < 8; ++set)
        EXPECT_TRUE(Scene::allHaveUvSet({}, set));
    EXPECT_EQ(Scene::distinctNameCount(all), 2) << "case counts";
    EXPECT_FALSE(Scene::hasAttribute(all[2], 13));
    EXPECT_FALSE(Scene::hasAttribute(all[2], -1));
    // Asking for data that is not there gives null or a count of 0, so callers can test the result
    // instead of checking the slot first.
    EXPECT_EQ(all[2].attributeData(None), nullptr);
    EXPECT_EQ(all[2].attributeComponents(1), 0);

    SceneMesh fresh;
    EXPECT_EQ(fresh.flags(), 2);
    EXPECT_EQ(fresh.transform()[0], 1.f);
    EXPECT_EQ(fresh.transform()[12], 0.f);
    EXPECT_EQ(fresh.idColor(), (std::array<float, 4> { 1, 0, 0, 0 }));
    // hasFlags wants all the bits asked for: the default flags 2 satisfy 2 but not 3, which also
    // needs bit 1.
    EXPECT_TRUE(fresh.hasFlags(2));
    EXPECT_FALSE(fresh.hasFlags(3));
}

TEST(Scene, MergingAddsSourceCountsAndSharesArrays)
{
    int released = 0;
    auto other = std::make_shared<Scene>();
    other->addMesh(meshWith("high", 2, { 0 }, &released));
    // Counted by hand, apart from addMesh, so the other scene has three sources but one mesh.
    // Merged with the single source here, that makes 4.
    other->countSourceMesh();
    other->countSourceMesh();
    other->countSourceMesh();
    Scene scene;
    scene.countSourceMesh();
    SceneMesh own = meshWith("low", 3, { 0 });
    own.setSourceName("file-a");
    scene.addMesh(own);
    scene.addScene(other);
    EXPECT_EQ(scene.sourceMeshCount(), 4) << "three sources gave one record";
    ASSERT_EQ(scene.meshes().size(), 2u);
    // Equal pointers show that the merge shares the array instead of copying it.
    EXPECT_EQ(scene.meshes()[1].attributeData(0), other->meshes()[0].attributeData(0));
    EXPECT_EQ(scene.sourceCount(), 2) << "\"file-a\" and the empty source name";
    other.reset();
    EXPECT_EQ(released, 0) << "the merged copy still holds the array";
    // Assigning an empty scene drops the last holder. The count of exactly 1 also shows that
    // copying meshes did not add further releases.
    scene = Scene();
    EXPECT_EQ(released, 1);
}

// Writes each progress call as text into one list, so a single comparison checks the calls, their
// arguments and their order.
class RecordingContext : public AbstractBakingContext
{
public:
    QStringList calls;
    std::string bitangentShaderCode() const override { return {}; }
    bool isCanceled() const override { return false; }
    bool tangentSpacePerFragment() const override { return true; }
    QSharedPointer<Surfaces::Surface> image(const QString&) override { return {}; }
    void tileBaked(const Surfaces::Surface&, int, int, bool) override { }
    void beginProgressStep(const QString& label, float weight) override
    {
        calls << QStringLiteral("begin %1 %2").arg(label).arg(weight);
    }
    void endProgressStep() override { calls << QStringLiteral("end"); }
    void setProgress(float fraction) override { calls << QStringLiteral("progress %1").arg(fraction); }
    float setProgressStepEnd(float fraction) override
    {
        calls << QStringLiteral("next %1").arg(fraction);
        return fraction;
    }
};

TEST(ProgressStep, EndsItsStepOnEveryPath)
{
    RecordingContext context;
    EXPECT_TRUE(context.isTangentSpacePerFragment());
    // The guard lives inside the try block, so unwinding destroys it before the handler runs, and
    // that is what adds the final "end".
    try {
        ProgressStepGuard step(context, QStringLiteral("Map computation"));
        step.setProgress(0.5f);
        EXPECT_EQ(step.setNextStepEnd(0.75f), 0.75f);
        throw std::runtime_error("bake failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(context.calls, (QStringList { "begin Map computation 1", "progress 0.5", "next 0.75", "end" }));
}

} // namespace
} // namespace Qvx::test
