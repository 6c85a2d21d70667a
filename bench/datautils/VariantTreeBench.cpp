// A texture set of 200 layers to its variant tree and back: the conversion scripts and tweak editors run on
// every read, and the merge of an unchanged tree, which must make no command and send no notification. The
// peer is Qt's own JSON conversion of the same tree, measured in the same run.

#include "data/src/BaseListener.h"
#include "data/src/DataContext.h"
#include "data/src/IDataVisitor.h"
#include "datautils/src/DataHelpers.h"
#include "datautils/src/DataModifier.h"
#include "datautils/src/DataToVariantVisitor.h"
#include "datautils/src/MergeVariantInDataVisitor.h"
#include "paintdata/src/PaintDataRegistration.h"

#include <QJsonDocument>
#include <QUndoStack>
#include <benchmark/benchmark.h>
#include <string>

using namespace Qvx;

namespace {

class CountingListener : public BaseListener
{
public:
    explicit CountingListener(DataContext* context)
        : BaseListener(context, 0)
    {
    }
    void onNotification(uint32_t, const Object&, const DataMemberType*) override { ++count; }
    int count = 0;
};

// Counts the primitive values a walk reaches.
class PrimitiveCounter : public IDataVisitor
{
public:
    void visitByteArray(const PaintData::ByteArray&) override { ++count; }
    void visitWeakRef(const PaintData::DataWeakRefBase&) override { ++count; }
    void visitMatrix4(const PaintData::Matrix4&) override { ++count; }
    void visitMatrix3(const PaintData::Matrix3&) override { ++count; }
    void visitUInt64(uint64_t) override { ++count; }
    void visitUInt(uint32_t) override { ++count; }
    void visitBool(bool) override { ++count; }
    void visitEnum(const PaintData::EnumBase&) override { ++count; }
    void visitInt4(const PaintData::Int4&) override { ++count; }
    void visitInt3(const PaintData::Int3&) override { ++count; }
    void visitInt2(const PaintData::Int2&) override { ++count; }
    void visitInt(int32_t) override { ++count; }
    void visitFloat4(const PaintData::Float4&) override { ++count; }
    void visitFloat3(const PaintData::Float3&) override { ++count; }
    void visitFloat2(const PaintData::Float2&) override { ++count; }
    void visitFloat(float) override { ++count; }
    int count = 0;
};

// One texture set whose stack holds 200 paint layers, each with its blending and one fill with its own.
struct TextureSet
{
    TextureSet()
    {
        PaintData::registerPaintDataClasses();
        document = context.createObject("DataDocument");
        context.setRoot(document);
        material = append(document, "materials", "DataMaterial");
        Object stack = append(material, "stacks", "DataMaterialStack");
        Object layers = context.createObject("DataStackLayers");
        stack.setObject("stack", layers);
        for (int i = 0; i < 200; ++i) {
            Object layer = context.createObject("DataLayerColor");
            initializeLayer(layer);
            layer.setPrimitive("label", Primitive("Layer " + std::to_string(i)));
            layers.appendObject("items", layer);
            Object actions = context.createObject("DataStackActions");
            layer.setObject("actions", actions);
            Object fill = append(actions, "items", "DataActionFill");
            setDefaultBlending(fill, false);
        }
        PrimitiveCounter counter;
        material.accept(counter);
        primitives = counter.count;
    }
    Object append(Object owner, const std::string& member, const std::string& className)
    {
        Object made = context.createObject(className);
        owner.appendObject(member, made);
        return made;
    }
    QVariant tree() const
    {
        DataToVariantVisitor visitor({ "*/uid" }, 1);
        material.accept(visitor);
        return visitor.result();
    }

    DataContext context;
    Object document, material;
    int primitives = 0;
};

void BM_TextureSetToVariant(benchmark::State& state)
{
    TextureSet set;
    for (auto _ : state)
        benchmark::DoNotOptimize(set.tree());
    state.counters["primitives"] = set.primitives;
}

void BM_MergeUnchangedTextureSet(benchmark::State& state)
{
    TextureSet set;
    const QVariant tree = set.tree();
    QUndoStack stack;
    DataModifier modifier(&stack);
    CountingListener notifications(&set.context);
    for (auto _ : state)
        mergeVariantInData(set.material, tree, &modifier);
    if (stack.count() != 0 || notifications.count != 0)
        state.SkipWithError("an unchanged tree made commands or notifications");
    state.counters["commands"] = stack.count();
    state.counters["notifications"] = notifications.count;
    state.counters["primitives"] = set.primitives;
}

// The floor: the same walk with a visitor that only counts.
void BM_TextureSetWalkOnly(benchmark::State& state)
{
    TextureSet set;
    for (auto _ : state) {
        PrimitiveCounter counter;
        set.material.accept(counter);
        benchmark::DoNotOptimize(counter.count);
    }
}

// The peer: Qt's JSON form of the same tree.
void BM_TextureSetTreeToJson(benchmark::State& state)
{
    TextureSet set;
    const QVariant tree = set.tree();
    for (auto _ : state)
        benchmark::DoNotOptimize(QJsonDocument::fromVariant(tree).toJson());
}

} // namespace

BENCHMARK(BM_TextureSetToVariant)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeUnchangedTextureSet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextureSetWalkOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextureSetTreeToJson)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
