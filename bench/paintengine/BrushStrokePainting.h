#pragma once

// A paint engine front end on its own GL thread, with a document of one texture set (basecolor), one paint layer
// whose paint action lays a plain colour with a UV brush (flow 0.5, spacing 0.25), and one stroke the benchmark
// grows. pushAndRender pushes the stroke's change, registers the basecolor output, renders until `finished` and
// (unless told not to) waits for the result's GL work. The first output is a single whole texture; the later ones
// are of `strokeKind`: single again by default, or tiled as the application asks while a stroke is painted (only
// the changed tiles are delivered). Needs the GL manager's context current on the calling thread.
#include "../../src/paintengine/tests/support/FrontEndDocumentBuilder.h"
#include "data/src/UidIndex.h"
#include "oglutils/src/OglInclude.h"
#include "oglutils/src/QGLManager_.h"
#include "paintdata/src/DataActions.h"
#include "paintdata/src/DataBrushActions.h"
#include "paintdata/src/DataBrushes.h"
#include "paintdata/src/DataDocument.h"
#include "paintdata/src/DataLayers.h"
#include "paintdata/src/DataSources.h"
#include "paintdata/src/DataStrokes.h"
#include "paintengine/src/core/EngineFrontEnd.h"
#include "paintengine/src/core/EngineOutput.h"
#include "paintengine/src/core/EngineResult.h"

#include <QThread>
#include <atomic>
#include <memory>

namespace Qvx::PaintEngine::Bench {

using namespace PaintData;

constexpr float kStrokeSpacing = 0.25f;
// DataStroke's "points" in its field table.
constexpr uint32_t kStrokePointsField = 4;

inline EngineBudgets strokeBudgets()
{
    EngineBudgets b {};
    b.fill(uint64_t(1) << 30);
    return b;
}

struct Painting
{
    // A texture set of 2^sizeLog2 texels a side; the brush's size in texture widths.
    Painting(int32_t sizeLog2, float brushSize)
        : sizeLog2_(sizeLog2)
        , brushSize_(brushSize)
    {
        thread.setObjectName(QStringLiteral("GL Render Thread"));
        QGLManager_::instance()->createThreadContext(&thread, false);
        thread.start();
        frontEnd = std::make_unique<EngineFrontEnd>(strokeBudgets(), &thread, "BENCH");
        QObject::connect(
            frontEnd.get(), &EngineFrontEnd::finished, frontEnd.get(), [this] { ++finished; }, Qt::DirectConnection);
        build();
        frontEnd->setDocument(document);
    }
    ~Painting()
    {
        result.reset();
        frontEnd.reset();
        thread.quit();
        thread.wait();
    }
    void build()
    {
        uint64_t uid = 1;
        Test::TextureSetSkeleton set = Test::textureSetSkeleton(
            uid, 0, Int2(sizeLog2_, sizeLog2_), { { DataChannelType_BaseColor, DataChannelFormat_RGB8 } });
        stackUid = set.layers->uid;
        DataStackActions& actions = Test::addPaintLayer(uid, *set.layers);
        auto paint = std::make_unique<DataActionPaint>();
        paint->uid = uid++;
        paint->enabled = true;
        paint->channelTypes = ~0u;
        paint->opacity = 1.f;
        paint->projMatrix = Matrix3::Identity();
        auto colour = std::make_unique<DataSourceUniform>();
        colour->uid = uid++;
        colour->channelTypes = ~0u;
        colour->opacity = 1.f;
        colour->color = Float3(0.8f, 0.3f, 0.1f);
        paint->sourceColor.pushBack(std::move(colour));
        auto brush = std::make_unique<DataBrush>();
        brush->uid = uid++;
        brush->flow = 0.5f;
        brush->brushSize = brushSize_;
        brush->brushSizeSpace = DataBrushSizeSpace_Texture;
        brush->alignment = DataBrushAlignment_UV;
        auto emitter = std::make_unique<DataEmitterStroke>();
        emitter->uid = uid++;
        emitter->spacing = kStrokeSpacing;
        brush->stampsEmitter.reset(std::move(emitter));
        paint->brush.reset(std::move(brush));
        auto s = std::make_unique<DataStroke>();
        s->uid = uid++;
        s->randomSeed = 5;
        s->viewType = DataViewType_2D;
        s->viewMatrix = Matrix4::Identity();
        s->projectionMatrix = Matrix4::Identity();
        s->duplicateMatrix = Matrix4::Identity();
        stroke = s.get();
        uids.registerObject(stroke);
        paint->strokes.pushBack(std::move(s));
        actions.items.pushBack(std::move(paint));
        document.materials.pushBack(std::move(set.material));
    }
    // Pushes the stroke's change, renders the basecolor output until `finished`, and waits for its GL work.
    void pushAndRender()
    {
        frontEnd->update(document, { { stroke->uid, DataStroke::staticDescriptor(), kStrokePointsField } }, uids);
        EngineChannelOutputRequest request;
        request.objectUid = stackUid;
        request.channelType = DataChannelType_BaseColor;
        PostProcessSettings settings;
        settings.kind = result ? strokeKind : PostProcessSettings::Single;
        result = frontEnd->registerOutput(request, settings);
        const int before = finished.load();
        frontEnd->requestRender();
        while (finished.load() == before)
            QThread::usleep(50);
        if (!waitForGl)
            return;
        if (result)
            result->waitFence();
        glFinish();
    }

    int32_t sizeLog2_;
    float brushSize_;
    // Whether pushAndRender also waits for the frame's GL work, not only for the frame.
    bool waitForGl = true;
    // The kind of every output after the first.
    int32_t strokeKind = PostProcessSettings::Single;
    QThread thread;
    std::unique_ptr<EngineFrontEnd> frontEnd;
    DataDocument document;
    UidIndex uids;
    DataStroke* stroke = nullptr;
    uint64_t stackUid = 0;
    std::unique_ptr<EngineResult> result;
    std::atomic<int> finished { 0 };
};

} // namespace Qvx::PaintEngine::Bench
