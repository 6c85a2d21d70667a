// The UV tile labels of one 2D-view draw: the vertex list for 100 active tiles in view, each with its name and
// its resolution, against the floor of writing the same number of label vertices into a reserved vector.
// No GL: the atlas is a fake one with the glyph boxes only.

#include "data/src/DataContext.h"
#include "paintdata/src/PaintDataClasses.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "painteditor/src/DataHandle.h"
#include "renderer/src/CameraSetup.h"
#include "renderer/src/DrawParameters.h"
#include "renderer/src/ScopedEntity.h"
#include "renderer/src/World.h"
#include "viewporteditors/src/UVTileOverlayRenderable.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <string>

namespace Qvx {
namespace {

using namespace PaintData;

struct Scene
{
    Scene()
    {
        registerPaintDataClasses();
        set = data.create<DataMaterial>();
        set.setPrimitive("useUVTiles", Primitive(true));
        set.setPrimitive("resolutionLog2", Primitive(Int2(11, 11)));
        for (int i = 0; i < 100; ++i) {
            Struct tile = data.createStruct("DataUVTile");
            tile.setPrimitive("indices", Primitive(Int2(i % 10, i / 10)));
            tile.setPrimitive("active", Primitive(true));
            tile.setPrimitive("resolutionOverridden", Primitive(i % 2 == 1));
            tile.setPrimitive("resolutionLog2", Primitive(Int2(9, 9)));
            set.appendStruct("uvTiles", tile);
        }
        world.registry.emplace<DataHandle<DataMaterial>>(entity.entity(), DataHandle<DataMaterial>(set));
        GlyphAtlas atlas;
        const std::string characters = kGlyphAtlasCharacters;
        for (size_t i = 0; i < characters.size(); ++i)
            atlas.boxes[characters[i]] = { float(i) / 16.f, 0.f, float(i + 1) / 16.f, 0.125f };
        renderable = std::make_unique<UVTileOverlayRenderable>(world, atlas);
        renderable->setVisible(true);
        renderable->setDisplayFlags(
            UVTileOverlayRenderable::ShowTileName | UVTileOverlayRenderable::ShowTileResolution);
        renderable->setEditedMaterial(world.registry.get<DataHandle<DataMaterial>>(entity.entity()).get());
        renderable->setCursor(0.5f, 0.5f);
        // Every corner of the 10 × 10 grid in view, 2048 pixels over 10.1 tiles.
        static_cast<ecs::CameraProjection&>(parameters.camera)
            = K7Renderer::makeOrthographic(-0.05f, 10.05f, -0.05f, 10.05f, -1.f, 1.f);
        parameters.camera.viewport = K7Renderer::Camera::Viewport(Eigen::Vector2i(0, 0), Eigen::Vector2i(2048, 2048));
    }

    DataContext data;
    Object set;
    ecs::World world;
    ecs::ScopedEntity entity { world };
    std::unique_ptr<UVTileOverlayRenderable> renderable;
    K7Renderer::DrawParameters parameters;
};

Scene& scene()
{
    static Scene made;
    return made;
}

void BM_BuildLabelVertices(benchmark::State& state)
{
    Scene& s = scene();
    size_t count = 0;
    for (auto _ : state) {
        std::vector<LabelVertex> vertices = s.renderable->buildLabelVertices(s.parameters);
        count = vertices.size();
        benchmark::DoNotOptimize(vertices.data());
        benchmark::ClobberMemory();
    }
    state.counters["vertices"] = double(count);
    state.counters["per_tile_ns"]
        = benchmark::Counter(100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BuildLabelVertices);

// The floor: the same number of vertices written into a vector reserved for them.
void BM_WriteLabelVerticesFloor(benchmark::State& state)
{
    Scene& s = scene();
    const size_t count = s.renderable->buildLabelVertices(s.parameters).size();
    for (auto _ : state) {
        std::vector<LabelVertex> vertices;
        vertices.reserve(count);
        for (size_t i = 0; i < count; ++i) {
            const float f = float(i);
            vertices.push_back(LabelVertex { f, f, 1.f, 0.f, f, f, f });
        }
        benchmark::DoNotOptimize(vertices.data());
        benchmark::ClobberMemory();
    }
    state.counters["vertices"] = double(count);
}
BENCHMARK(BM_WriteLabelVerticesFloor);

} // namespace
} // namespace Qvx

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
