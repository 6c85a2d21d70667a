// The document trees scripts receive, against the run-time data-to-variant visitor on the same data, in one run:
// - the walker's `toVariant` of a texture set of 2,000 layers of 5 actions each (12,000 objects) against the
//   visitor's walk of that texture set (aim: the walker at least 2 times faster, `speedup` of the walker row),
//   and of 4,000 layers (aim: within 2.2 times the 2,000-layer time, `scaling`);
// - the document structure of 20 texture sets of 500 layers, each layer with a mask and five effects, against
//   the visitor's walk of the whole document (aim: at least 10 times faster, `speedup`).
// The counters compare the conversions; each benchmark's own time also holds the release of its trees.
#include "data/src/DataContext.h"
#include "datautils/src/DataToVariantVisitor.h"
#include "k7script/src/DocumentStructureToVariantModifier.h"
#include "k7script/src/PaintDataToVariantWalker.h"
#include "paintdata/src/PaintDataClasses.h"
#include "paintdata/src/PaintDataRegistration.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <chrono>
#include <map>
#include <memory>
#include <string>

namespace {

using namespace Qvx;

std::map<std::string, double>& secondsPerRun()
{
    static std::map<std::string, double> seconds;
    return seconds;
}

// The time of the conversions alone: each tree is released with the timing paused, since releasing it is its
// receiver's work (and costs the same for every builder of the same tree).
template <typename Convert> double secondsPerConversion(benchmark::State& state, Convert&& convert)
{
    std::chrono::duration<double> total {};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        QVariant tree = convert();
        total += std::chrono::steady_clock::now() - start;
        benchmark::DoNotOptimize(tree);
        state.PauseTiming();
        tree = QVariant();
        state.ResumeTiming();
    }
    return total.count() / static_cast<double>(state.iterations());
}

struct Document
{
    Document()
    {
        PaintData::registerPaintDataClasses();
        root = context.createObject("DataDocument");
        context.setRoot(root);
    }
    Object append(Object owner, const std::string& member, const std::string& className)
    {
        Object made = context.createObject(className);
        owner.appendObject(member, made);
        return made;
    }
    // A texture set with one stack of `layerCount` paint layers; each layer's content holds five actions of
    // different kinds, and with `masked` a mask of one fill.
    Object addTextureSet(int layerCount, bool masked)
    {
        Object material = append(root, "materials", "DataMaterial");
        material.setPrimitive("sceneMaterialName", Primitive("set " + std::to_string(++sets)));
        Object stack = append(material, "stacks", "DataMaterialStack");
        for (uint32_t bit : { 0x1u, 0x2u, 0x80u, 0x2000u, 0x400000u })
            append(stack, "channels", "DataChannel").setPrimitive("type", Primitive(PaintData::EnumBase(int(bit))));
        Object layers = context.createObject("DataStackLayers");
        stack.setObject("stack", layers);
        for (int i = 0; i < layerCount; ++i) {
            Object layer = append(layers, "items", "DataLayerColor");
            layer.setPrimitive("label", Primitive("Layer " + std::to_string(i)));
            layer.setPrimitive("enabled", Primitive(true));
            for (uint32_t bit : { 0x1u, 0x80u }) {
                Struct entry = context.createStruct("DataBlending");
                entry.setPrimitive("channelTypes", Primitive(bit));
                entry.setPrimitive("opacity", Primitive(1.0f));
                layer.appendStruct("perChannelBlending", entry);
            }
            Object actions = context.createObject("DataStackActions");
            layer.setObject("actions", actions);
            Object fill = append(actions, "items", "DataActionFill");
            append(fill, "sources", "DataSourceUniform");
            append(actions, "items", "DataActionFilterLevels").setObject("levels", context.createObject("DataLevels"));
            Object paint = append(actions, "items", "DataActionPaint");
            paint.setObject("brush", context.createObject("DataBrush"));
            append(actions, "items", "DataActionFilterCompareOp");
            append(actions, "items", "DataActionSeparator");
            if (masked) {
                Object mask = context.createObject("DataStackActions");
                layer.setObject("maskActions", mask);
                append(mask, "items", "DataActionFill");
            }
        }
        return material;
    }

    DataContext context;
    Object root;
    int sets = 0;
};

QVariant visited(const Object& object)
{
    DataToVariantVisitor visitor({}, 0);
    object.accept(visitor);
    return visitor.result();
}

void BM_VisitorTextureSet(benchmark::State& state)
{
    Document document;
    const Object material = document.addTextureSet(static_cast<int>(state.range(0)), false);
    secondsPerRun()["visitor" + std::to_string(state.range(0))]
        = secondsPerConversion(state, [&] { return visited(material); });
}

void BM_WalkerTextureSet(benchmark::State& state)
{
    Document document;
    const Object material = document.addTextureSet(static_cast<int>(state.range(0)), false);
    const PaintData::DataMaterial& set = *material.as<PaintData::DataMaterial>();
    const double seconds = secondsPerConversion(state, [&] { return PaintDataToVariantWalker::toVariant(set); });
    secondsPerRun()["walker" + std::to_string(state.range(0))] = seconds;
    const double visitor = secondsPerRun()["visitor" + std::to_string(state.range(0))];
    if (visitor > 0)
        state.counters["speedup"] = visitor / seconds;
    const double half = secondsPerRun()["walker" + std::to_string(state.range(0) / 2)];
    if (half > 0)
        state.counters["scaling"] = seconds / half;
}

// The Qt containers alone: a fresh copy of the walker's tree, every map, list and value built anew. No builder
// of this tree can take less; `floorShare` is this time over the walker's.
QVariant deepCopy(const QVariant& value)
{
    if (value.userType() == QMetaType::QVariantMap) {
        QVariantMap copy;
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            copy.insert(it.key(), deepCopy(it.value()));
        return copy;
    }
    if (value.userType() == QMetaType::QVariantList) {
        QVariantList copy;
        const QVariantList list = value.toList();
        copy.reserve(list.size());
        for (const QVariant& item : list)
            copy.append(deepCopy(item));
        return copy;
    }
    if (value.userType() == QMetaType::QStringList)
        return QStringList(value.toStringList().mid(0));
    return value;
}

void BM_ContainersOfTheTextureSet(benchmark::State& state)
{
    Document document;
    const Object material = document.addTextureSet(static_cast<int>(state.range(0)), false);
    const QVariant tree = PaintDataToVariantWalker::toVariant(*material.as<PaintData::DataMaterial>());
    const double seconds = secondsPerConversion(state, [&] { return deepCopy(tree); });
    const double walker = secondsPerRun()["walker" + std::to_string(state.range(0))];
    if (walker > 0)
        state.counters["floorShare"] = seconds / walker;
}

void BM_VisitorWholeDocument(benchmark::State& state)
{
    Document document;
    for (int i = 0; i < 20; ++i)
        document.addTextureSet(500, true);
    secondsPerRun()["whole"] = secondsPerConversion(state, [&] { return visited(document.root); });
}

void BM_DocumentStructure(benchmark::State& state)
{
    Document document;
    for (int i = 0; i < 20; ++i)
        document.addTextureSet(500, true);
    const double seconds = secondsPerConversion(state, [&] {
        QVariant tree;
        DocumentStructureToVariantModifier().buildTree(tree, document.root);
        return tree;
    });
    if (secondsPerRun()["whole"] > 0)
        state.counters["speedup"] = secondsPerRun()["whole"] / seconds;
}

} // namespace

BENCHMARK(BM_VisitorTextureSet)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkerTextureSet)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContainersOfTheTextureSet)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VisitorWholeDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocumentStructure)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
