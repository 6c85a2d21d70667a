// A brush action mirrored a second time under an instancing key in another texture set, as an instancing layer
// mirrors what it shows: the copy knows it is instanced, emits no stamps of its own, and keeps its emitter's
// evaluators (and so their stamp pages) through every edit, while the original drops them on any edit other
// than a growing stroke.
#include "paintengine/src/mirrors/EngineChildSync.h"
#include "paintengine/src/mirrors/EngineStackActions.h"
#include "paintengine/tests/support/BrushActionFixture.h"

#include <functional>
#include <gtest/gtest.h>

namespace Qvx::PaintEngine::Test {
namespace {

constexpr uint64_t kInstanceKey = 77;

// The brush scene with a second texture set whose one layer has an empty action stack, and a copy of the
// scene's action mirrored into that stack under the instancing key.
struct InstancedScene
{
    InstancedScene()
    {
        std::unique_ptr<DataMaterial> second = makeTextureSet(scene.uid, { DataChannelType_BaseColor }, 1);
        auto stack = std::make_unique<DataStackActions>();
        stack->uid = secondStackUid;
        static_cast<DataLayerColor&>(*second->stacks[0]->stack->items[0]).actions.reset(std::move(stack));
        scene.source->materials.pushBack(std::move(second));
        scene.load();
        original = scene.action();
        auto* otherStack = scene.engine.mirror<EngineStackActions>(secondStackUid);
        if (!original || !otherStack)
            return;
        copy = detail::instantiateAs<TestBrushAction>(
            otherStack, original->snapshot(), scene.engine.context, kInstanceKey);
    }
    ~InstancedScene()
    {
        if (copy)
            removeMirror(copy.get(), scene.engine.context);
    }
    void commit(TestBrushAction& action)
    {
        EngineUpdateContext update { &scene.engine.context, ++scene.engine.updateNumber };
        action.commitChanges(update);
        scene.engine.root->discardPendingNodes();
    }
    static void emitSome(TestBrushAction& action)
    {
        EngineEmitterBase* e = action.emitter();
        ASSERT_NE(e, nullptr);
        e->appendEvaluator(e->createEvaluatorUV(action.stampPagePools(), 0));
    }

    static constexpr uint64_t secondStackUid = 900;
    BrushScene scene;
    TestBrushAction* original = nullptr;
    std::unique_ptr<TestBrushAction> copy;
};

TEST(InstancedBrushAction, AnInstancedCopyNeverDropsItsStampPages)
{
    struct Row
    {
        const char* name;
        std::function<void(BrushScene&)> edit;
        bool originalKeeps;
    };
    const Row rows[] = {
        { "opacity",
            [](BrushScene& t) {
                t.doc().opacity = 0.5f;
                t.commitDoc(EngineActionBrushBase::Opacity);
            },
            false },
        { "remove a stroke",
            [](BrushScene& t) {
                t.doc().strokes.erase(0);
                t.commitDoc(EngineActionBrushBase::Strokes);
            },
            false },
        { "append a stroke",
            [](BrushScene& t) {
                t.doc().strokes.pushBack(makeStroke(534, 3));
                t.commitDoc(EngineActionBrushBase::Strokes);
            },
            true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        InstancedScene s;
        ASSERT_NE(s.original, nullptr);
        ASSERT_NE(s.copy, nullptr);
        EXPECT_FALSE(s.original->instanced());
        EXPECT_TRUE(s.copy->instanced());
        EXPECT_TRUE(s.original->canEmitStamps());
        EXPECT_FALSE(s.copy->canEmitStamps()) << "an instance paints with the original's stamps";
        ASSERT_NE(s.copy->emitter(), nullptr);
        ASSERT_NE(s.copy->emitter(), s.original->emitter());
        s.commit(*s.original);
        s.commit(*s.copy);
        InstancedScene::emitSome(*s.original);
        InstancedScene::emitSome(*s.copy);

        // The document edit, then each mirror's commit step.
        row.edit(s.scene);
        s.commit(*s.original);
        s.commit(*s.copy);
        EXPECT_EQ(s.original->emitter()->evaluators().size(), row.originalKeeps ? 1u : 0u);
        EXPECT_EQ(s.copy->emitter()->evaluators().size(), 1u);
    }
}

} // namespace
} // namespace Qvx::PaintEngine::Test
