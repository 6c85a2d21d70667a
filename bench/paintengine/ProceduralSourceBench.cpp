// A 256 x 256 fill image of the disc package re-rendered after each edit of its hardness, through the
// procedural source (bindings rebuilt, values pushed, the output texture adopted and converted into the source
// cache), against the same graph rendered with the same values directly through the OpenGL procedural pool in
// the same run. Aim: at most 1.3 times the direct render. Run under xvfb-run.
#include "GlBenchEngine.h"
#include "GlBenchMain.h"
#include "archive/src/FileSystemArchive.h"
#include "engines/materialengine/src/TvarWriter.h"
#include "paintdata/src/DataSources.h"
#include "paintengine/src/core/EngineFactory.h"
#include "paintengine/src/core/EngineObjectRegistry.h"
#include "paintengine/src/mirrors/EngineFrameContext.h"
#include "paintengine/src/mirrors/EngineSourceProcedural.h"
#include "paintengine/src/mirrors/EngineSourceRenderCache.h"
#include "resources/src/LockedInstance.h"
#include "resources/src/RenderRequest.h"
#include "resources/src/ResourceTavrel.h"
#include "resources/src/ResourceTavrelPackage.h"
#include "resources/src/ResourcesManager.h"
#include "resources/src/TavrelsPoolGL.h"
#include "tavrelair/src/GraphInstance.h"
#include "tavrelair/src/InputInstanceNumerical.h"
#include "tavrelair/src/OutputInstance.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace Qvx;
using namespace Qvx::PaintEngine;
using namespace Qvx::PaintData;

namespace {

// Gives the render context access to the current frame. The pointer does not own the frame: Scene
// sets it once the frame exists and clears it before the frame is destroyed.
struct FrameOwner : Bench::TextureOwner
{
    EngineFrameContext* frame = nullptr;
    EngineFrameContext* currentFrame() override { return frame; }
};

// The disc package on a folder shelf, the OpenGL pool on this thread's context, and a procedural source of it.
struct Scene
{
    Scene()
    {
        // The graph is stored as text, so it is first converted to the binary form and written to
        // the temporary folder. The file is closed before the folder is mounted, so the package is
        // created from complete data.
        QFile text(QStringLiteral(LIMNEX_SOURCE_DIR "/src/engines/materialengine/tests/data/shape.tvg"));
        text.open(QIODevice::ReadOnly);
        std::string error;
        const std::string bytes = TavrelEngine::writeTvar(text.readAll().toStdString(), error);
        QFile out(dir.filePath(QStringLiteral("shape.tvar")));
        out.open(QIODevice::WriteOnly);
        out.write(bytes.data(), qint64(bytes.size()));
        out.close();
        folder.mount();
        shelf = resources.createContext(QStringLiteral("shelf"), &folder);
        package = ResourceTavrelPackage::create(
            QStringLiteral("shape"), QUrl(QStringLiteral("/shape.tvar")), shelf, QByteArray("v1"));
        // A plain pointer into the package, which owns the graph; it is valid only as long as
        // "package" is held.
        graph = package ? package->graphs()[0].get() : nullptr;
        glPool.setEngineLibrary(QStringLiteral(LIMNEX_GL_ENGINE));

        EngineFrameContext::BackEndReferences references;
        references.surfacePool = &engine.pool;
        references.sourceRenderCache = &cache;
        frame = std::make_unique<EngineFrameContext>(EngineFrameContext::RequestHead {}, references, nullptr, 1);
        // Can only be set once the frame has been built; until then currentFrame() returns null.
        owner.frame = frame.get();

        registerEngineTypes(factory);
        objects.registry = &registry;
        objects.factory = &factory;
        objects.proceduralPool = &glPool;
        data.uid = 1;
        data.channelTypes = DataChannelType_BaseColor;
        data.opacity = 1.f;
        data.strokeWires = EngineSourceProcedural::WireOutputSize;
        auto p = std::make_unique<DataProcedural>();
        p->uid = 2;
        p->urlToTvsRes = graphUrl();
        DataProceduralOutput output;
        output.identifier = "shape";
        output.channelTypes = DataChannelType_BaseColor;
        p->outputs.push_back(output);
        // The only tweak of the procedural, hence index 0 in the benchmark below. Its identifier
        // is the same one the direct render looks for among the graph's inputs.
        auto hardness = std::make_unique<DataTweakFloat>();
        hardness->uid = 3;
        hardness->identifier = "hardness";
        hardness->value = 0.5f;
        p->tweaks.pushBack(std::move(hardness));
        data.procedural.reset(std::move(p));
        // The cast is unchecked: it relies on the registered types mapping this data class to
        // EngineSourceProcedural, so registerEngineTypes has to come first.
        source.reset(static_cast<EngineSourceProcedural*>(objects.create(nullptr, &data, 0)));
    }
    ~Scene()
    {
        // The mirror leaves the registry while it is still alive, then it is freed, and only then
        // is the registry cleared.
        registry.removeSubtree(source.get(), objects);
        source.reset();
        registry.clear();
        // "frame" is declared after "owner" and "context", so it is destroyed before them.
        // Clearing the pointer keeps them from reaching a frame that is gone.
        owner.frame = nullptr;
    }
    std::string graphUrl() const { return AbstractResource::resourceUrl(graph).absolute().toString().toStdString(); }

    // The declaration order carries dependencies: "folder" reads the path of "dir", "context"
    // takes the address of "owner", and "cache" takes the pool of "engine". Moving one of these
    // above what it uses would hand it an object that is not built yet.
    QTemporaryDir dir;
    ResourcesManager_ resources;
    FileSystemArchive folder { QUrl::fromLocalFile(dir.path()), AbstractArchive::ReadWrite };
    ResourceContext* shelf = nullptr;
    Owner<ResourceTavrelPackage> package;
    ResourceTavrel* graph = nullptr;
    Tavrels::TavrelsPoolGL glPool { TavrelAir::RendererOptions { 536870912, 32 },
        TavrelAir::FormatOptions { 0x78F, 2 } };
    Bench::GlEngine engine;
    FrameOwner owner;
    EngineRenderContext context { &owner, "BENCH", 1u << 20 };
    EngineSourceRenderCache cache { &engine.pool, uint64_t(1) << 30 };
    std::unique_ptr<EngineFrameContext> frame;
    EngineFactory factory;
    EngineObjectRegistry registry;
    EngineObjectContext objects;
    DataSourceProcedural data;
    std::unique_ptr<EngineSourceProcedural> source;
};

// Hardness values that never repeat within a run, so every render misses the caches.
float hardnessAt(int64_t i)
{
    // The values run from 0.2 to just under 0.7 in steps of a millionth: i = 0 gives 0.2 and i =
    // 250000 gives 0.45. At i = 500000 the sequence starts again, so the promise holds for runs
    // shorter than that. A float still tells neighbouring steps apart in this range.
    return 0.2f + float(i % 500000) * 1e-6f;
}

void BM_SourceRenderAfterTweakEdit(benchmark::State& state)
{
    Scene scene;
    // Has to precede the loop, because the renderer draws through this context.
    scene.context.bindFrameState(&scene.engine.data);
    EngineSourceRequest request;
    request.layout = 4;
    request.channelType = DataChannelType_BaseColor;
    request.alphaType = 2;
    EngineSourceVariation variation;
    // The last two words match the { 8, 8 } that the direct render writes to "$outputsize", so
    // both benchmarks produce the same size: 2^8 = 256 texels a side.
    variation.words = { 0, 0, 0, 8, 8 };
    // Points into the mirror's own copy of the data. The loop never writes through it; it edits a
    // local object and hands that to applyChanges, as a document edit would.
    auto* tweak = static_cast<DataTweakFloat*>(scene.source->proceduralMirror()->copy().tweaks.at(0));
    int64_t i = 0;
    for (auto _ : state) {
        DataTweakFloat edited = *tweak;
        edited.value = hardnessAt(i++);
        const MemberEntry entry { DataTweakFloat::staticDescriptor(), 0 };
        scene.source->proceduralMirror()->tweakMirrors()[0]->applyChanges(scene.objects, nullptr, &entry, 1, edited);
        // Asked for again after every edit, inside the timed part, so that whatever the edit makes
        // the source rebuild is measured too.
        EngineSourceRendererBase* renderer = scene.source->getRenderer(request);
        const std::unique_ptr<EngineSourceRender> render = renderer->render(&scene.context, variation, {});
        // A render without a surface stops the run with an error, so a failure cannot pass for a
        // very fast image.
        if (!render->surface()) {
            state.SkipWithError("no image");
            break;
        }
        // Waits for the queued GPU work, so that the iteration's time includes it.
        glFinish();
    }
}
BENCHMARK(BM_SourceRenderAfterTweakEdit)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_DirectPoolRender(benchmark::State& state)
{
    Scene scene;
    // Created once and kept for all iterations, so the loop measures renders and not the creation
    // of the graph instance.
    Tavrels::InstanceHandle handle(&scene.glPool, scene.graphUrl(), nullptr);
    int64_t i = 0;
    for (auto _ : state) {
        std::unique_ptr<Tavrels::RenderRequest> request;
        {
            // The lock covers setting the values and making the request. It ends with this block,
            // so the wait below does not hold the instance.
            Tavrels::LockedInstance locked(handle);
            TavrelAir::GraphInstance& instance = *locked.instance();
            for (TavrelAir::InputInstanceBase* input : instance.inputs) {
                if (input->desc->identifier == "hardness") {
                    static_cast<TavrelAir::InputInstanceNumerical<float>*>(input)->value = hardnessAt(i);
                    // Has to follow each write to the value, since assigning the field alone tells
                    // the instance nothing.
                    input->postModification();
                } else if (input->desc->identifier == "$outputsize") {
                    auto* size = static_cast<TavrelAir::InputInstanceNumerical<TavrelAir::Math::Vector2<int>>*>(input);
                    // Written only when it differs, so in later iterations the hardness is the one
                    // input reported as modified, as in the benchmark of the source.
                    if (size->value.x != 8 || size->value.y != 8) {
                        size->value = { 8, 8 };
                        input->postModification();
                    }
                }
            }
            // Switches every other output off, so only the image fetched below is computed. The
            // uid here and the one given to takeResult must stay the same.
            for (TavrelAir::OutputInstance* output : instance.outputs)
                output->enabled = output->desc->uid == 3;
            request = Tavrels::RenderRequest::make(locked, 0);
        }
        // Advanced once per render, outside the loop over the inputs, so the values follow the
        // same sequence as in the other benchmark.
        ++i;
        request->wait();
        // The result is only tested for presence and then dropped; nothing is converted or cached
        // here, which is the extra work the source's time contains.
        if (!request->takeResult(3)) {
            state.SkipWithError("no image");
            break;
        }
        glFinish();
    }
}
BENCHMARK(BM_DirectPoolRender)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    return Qvx::PaintEngine::Bench::runGlManagerBenchmarks(argc, argv);
}
