/*
 * Previews procedural graphs, either from a source object in a document or from a resource. Both
 * ways end in one shared context, which renders materials and generators as a layer on a sphere,
 * renders the graph's remaining image outputs flat, applies an alpha output to them as a mask and
 * picks a main thumbnail. The engine makes the two sphere renderers once and lends them to its
 * computations by pointer, so it must outlive them. Where no graph is found, a plain red image is
 * the answer.
 */
#include "previewengines/src/DataSourceProcedural.h"

#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "data/src/Struct.h"
#include "datapreview/src/DataPreviewUtils.h"
#include "datapreview/src/HasInputsVisitor.h"
#include "datapreview/src/IDataPreview.h"
#include "datapreview/src/MaterialRenderer.h"
#include "datapreview/src/MaterialStackComputation.h"
#include "datapreview/src/VersionHash.h"
#include "datautils/src/ProceduralResourceRef.h"
#include "oglutils/src/OpenGlManager.h"
#include "paintdata/src/DataSources.h"
#include "previews/src/IPreviewsComputation.h"
#include "previews/src/PreviewComputationHints.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceTavrel.h"
#include "resources/src/ResourceTavrelPackage.h"
#include "resources/src/ResourceUrl.h"
#include "resources/src/ResourcesManager.h"
#include "resources/src/TavrelImageRender.h"
#include "shaders/src/ResourceShader.h"
#include "tavrelair/src/GraphDesc.h"
#include "tavrelair/src/OutputDesc.h"

#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QThreadPool>
#include <array>
#include <atomic>
#include <future>

namespace Qvx::PreviewEngines {

namespace {

const QString kDefaultPreview = QStringLiteral("__DEFAULT_PREVIEW__");
constexpr int32_t kImageOutput = 5;
// Outputs without usage count as 30; only a lower code can become the main thumbnail.
constexpr int kNoBestCode = 31;

using Renderers = std::array<std::unique_ptr<MaterialRenderer>, 2>;
using TweakList = PaintData::DataPointerArray<PaintData::DataTweakBase>;
using InputList = PaintData::DataPointerArray<PaintData::DataProceduralInputsSource>;

// Gives the context something to point at when there are no tweaks, so the pointer can be
// dereferenced without a check.
const TweakList& noTweaks()
{
    static const TweakList empty;
    return empty;
}

const InputList& noInputs()
{
    static const InputList empty;
    return empty;
}

// Materials and generators are shown on a sphere.
bool isSphereUsage(AbstractResource::Usages usage)
{
    return usage & (AbstractResource::MATERIAL | AbstractResource::GENERATOR);
}

// The renderer index: rounded for materials, edged for the rest.
int rendererIndex(AbstractResource::Usages usage)
{
    // Material wins when several flags are set: a graph that is both material and generator gets
    // index 1.
    return usage.testFlag(AbstractResource::MATERIAL) ? 1 : 0;
}

// The usage name of an output, else its identifier, lower-cased, so an output and a channel of one usage share
// one entry.
QString entryName(const TavrelAir::OutputDesc& output)
{
    const std::string usage = output.defaultChannelName().c_str();
    return QString::fromStdString(usage.empty() ? std::string(output.identifier.c_str()) : usage).toLower();
}

// Blocks until the image is ready. Do not call it from a thread of the global pool, as that thread
// would hold a place while waiting for another one.
QImage renderOutput(
    ResourceTavrel* graph, const QSize& size, uint32_t uid, const TweakList& tweaks, const InputList& inputs)
{
    // On the global pool, as every flat render of a graph; this thread waits for it, so the lists stay alive.
    auto done = std::make_shared<std::promise<QImage>>();
    // The promise is shared with the task, so it stays alive while set_value is still returning,
    // even if this function has already left.
    std::future<QImage> image = done->get_future();
    QThreadPool::globalInstance()->start([done, graph, size, uid, &tweaks, &inputs] {
        done->set_value(renderTavrelImage(graph, size, uid, tweaks, inputs));
    });
    return image.get();
}

// What the three computations share: the graph, the hints at creation, the tweaks and image inputs handed to
// every flat render, the alpha output and, for spheres, the material-stack computation made on first use.
struct ProceduralPreviewContext
{
    // Points into the engine's own array, which is filled before a context is made.
    Renderers* renderers = nullptr;
    IEngineFrontEnd* engine = nullptr;
    ResourceTavrel* graph = nullptr;
    // The graph's usage, read once: it lives in the meta data.
    AbstractResource::Usages usage;
    // Fixed at creation; the sizes used for rendering come from here and not from the hints passed
    // to a later compute.
    PreviewComputationHints hints;
    const TweakList* tweaks = &noTweaks();
    const InputList* inputs = &noInputs();
    // Empty means that no output is used as a mask.
    QByteArray alphaOutputId;
    std::unique_ptr<MaterialStackComputation> materialStack;

    // Sets graph and usage together; assigning graph directly would leave the usage of the old one
    // behind.
    void setGraph(ResourceTavrel* resource)
    {
        graph = resource;
        usage = graph ? graph->usage() : AbstractResource::Usages();
    }

    MaterialRenderer* renderer() const { return (*renderers)[std::size_t(rendererIndex(usage))].get(); }

    // Builds a small document with the sphere's mesh, puts the graph into a fill layer on its
    // stack and wraps the result for rendering. Null at any step means no sphere, and compute then
    // goes on with flat renders alone.
    std::unique_ptr<MaterialStackComputation> createMaterialStackComputation() const
    {
        MaterialRenderer* shape = renderer();
        if (!shape || !engine)
            return nullptr;
        Object stack;
        std::shared_ptr<DataContext> document = createPreviewDocument(shape->mesh(), hints.renderLevels(), &stack);
        if (!document)
            return nullptr;
        const std::unique_ptr<ProceduralResourceRef> ref = ProceduralResourceRef::create(graph, stack);
        Object fill;
        const Object layer = createProceduralFillLayer(*document, *ref, &fill);
        if (layer.isNull())
            return nullptr;
        addPreviewLayer(layer, hints.renderLevels(), stack);
        setPreviewMeshMaps(stack.parent(), shape->meshMaps());
        // The edged sphere shows a pattern at twice its scale, unless the fill feeds the graph images of its own.
        HasInputsVisitor inputsVisitor;
        fill.accept(inputsVisitor);
        // Only sphere usages get this far, so index 0 means a generator that is not a material.
        if (rendererIndex(usage) == 0 && !inputsVisitor.found)
            fill.getStruct("uvTransformation0").setPrimitive("scale", Primitive(PaintData::Float2(2.f, 2.f)));
        // The computation receives the document's shared pointer along with the stack, because the
        // stack is part of that document.
        return std::make_unique<MaterialStackComputation>(document, stack, shape, engine);
    }

    // Starts from the sphere's previews, if there are any, fills in the outputs they lack with
    // flat renders, then masks everything and copies it into the result.
    QMap<QString, QImage> compute()
    {
        // Built on the first call and kept for later ones. If building fails it is tried again
        // next time.
        if (!materialStack && graph && isSphereUsage(usage))
            materialStack = createMaterialStackComputation();
        if (!graph)
            return DataSourceProcedural::fallbackPreviews(hints.size);
        QMap<QString, QImage> result = materialStack ? materialStack->compute(hints) : QMap<QString, QImage>();
        // Working holds the images still to be masked. Beginning with the sphere's entries keeps
        // their channels from being rendered a second time.
        QMap<QString, QImage> working = result;
        // Held to the end of the function, so the outputs cannot change while they are walked and
        // rendered.
        const ResourceLockGuard lock(ResourceLockGuard::Read, graph);
        const QSize size = hints.renderSize();
        int bestCode = kNoBestCode;
        QString bestName;
        QString alphaEntry = QString::fromLatin1(alphaOutputId);
        for (const TavrelAir::OutputDesc& output : graph->graphDesc().outputs) {
            if (output.type != kImageOutput)
                continue;
            const QString name = entryName(output);
            if (!alphaOutputId.isEmpty() && alphaOutputId == output.identifier.c_str())
                alphaEntry = name;
            // The comparison is strict, so of equal codes the first output wins: codes 30, 4, 4
            // select the second output. This runs before the check below, so an entry the sphere
            // already supplied can be chosen as well.
            if (output.defaultChannel() < bestCode) {
                bestCode = output.defaultChannel();
                bestName = name;
            }
            // Outputs that share an entry name are rendered once, for the first of them.
            if (working.contains(name))
                continue;
            working.insert(name, renderOutput(graph, size, output.uid, *tweaks, *inputs));
        }
        // The alpha output is found by its identifier among the outputs, under its entry name.
        const QImage alpha = alphaOutputId.isEmpty() ? QImage() : working.take(alphaEntry);
        // Taking the alpha image out of working keeps it from being masked by itself. If it was
        // not found, the mask stays null and the images pass unchanged.
        QImage mask;
        if (!alpha.isNull()) {
            // Filed under the identifier as written, not under the lower-cased entry name.
            result.insert(QString::fromLatin1(alphaOutputId), alpha);
            mask = DataSourceProcedural::greyToAlphaMask(alpha.convertToFormat(QImage::Format_ARGB32));
        }
        for (auto it = working.cbegin(); it != working.cend(); ++it) {
            QImage image = it.value();
            if (!mask.isNull() && !image.isNull()) {
                image = image.convertToFormat(QImage::Format_ARGB32);
                QPainter painter(&image);
                // DestinationIn multiplies the image's alpha by the mask's, so where the mask has
                // alpha 128 an opaque pixel keeps about half its opacity. Drawing into the image's
                // rectangle stretches a mask of another size to fit.
                painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
                painter.drawImage(image.rect(), mask);
            }
            result.insert(it.key(), image);
            // A main thumbnail that came from the sphere is kept; the best output serves only
            // where there is none.
            if (it.key() == bestName && result.value(kDefaultPreview).isNull())
                result.insert(kDefaultPreview, image);
        }
        return result;
    }

    // Ties cached sphere previews to the state of the renderer that made them. Flat previews do
    // not depend on it and share -1.
    int cacheVariant() const
    {
        const MaterialRenderer* shape = graph && isSphereUsage(usage) ? renderer() : nullptr;
        return shape ? previewRendererVersion(*shape) : -1;
    }
};

// A source of the document, previewed from a deep copy made when it was asked for.
class DataSourceProceduralComputation : public IPreviewsComputation
{
public:
    DataSourceProceduralComputation(Renderers* renderers, IEngineFrontEnd* engine, std::unique_ptr<DataContext> data,
        const PreviewComputationHints& hints)
        : renderers_(renderers)
        , engine_(engine)
        , data_(std::move(data))
        , hints_(hints)
    {
    }

    ~DataSourceProceduralComputation() override
    {
        // The material stack reads the copy's graph; it goes first.
        context_.reset();
        data_.reset();
    }

    QMap<QString, QImage> compute(const PreviewComputationHints& hints) override
    {
        prepare();
        return context_ ? context_->compute() : DataSourceProcedural::fallbackPreviews(hints.size);
    }

    int cacheVariant() override
    {
        prepare();
        return context_ ? context_->cacheVariant() : -1;
    }

private:
    // Resolves the graph on first use, whichever of compute and cacheVariant comes first. While no
    // graph is found the context stays null, so the next call looks again.
    void prepare()
    {
        if (context_ || !data_)
            return;
        const Object root = data_->root();
        if (root.isNull())
            return;
        const auto* source = root.as<PaintData::DataSourceProcedural>();
        const PaintData::DataProcedural* procedural = source->procedural ? source->procedural.get() : nullptr;
        ResourceTavrel* graph = nullptr;
        if (procedural && !procedural->urlToTvsRes.empty()) {
            // The address is resolved in the resource context that the copied document carries as
            // its user data.
            const ResourceUrl url = ResourceUrl::fromString(
                QString::fromLatin1(procedural->urlToTvsRes.c_str()), static_cast<ResourceContext*>(data_->userData()));
            if (url.isValid())
                graph = findResourceByUrl<ResourceTavrel>(url, 1);
        }
        // A graph nothing answers for has nothing to show but the fallback.
        if (!graph)
            return;
        context_ = std::make_unique<ProceduralPreviewContext>();
        context_->renderers = renderers_;
        context_->engine = engine_;
        context_->setGraph(graph);
        context_->hints = hints_;
        // Tweaks and inputs point into the copied document, which is one more reason for the
        // context to be destroyed before it.
        context_->tweaks = &procedural->tweaks;
        context_->inputs = &procedural->sourcesInputs;
        context_->alphaOutputId = QByteArray::fromStdString(procedural->outputIdentifierAlpha);
    }

    Renderers* renderers_;
    IEngineFrontEnd* engine_;
    std::unique_ptr<DataContext> data_;
    PreviewComputationHints hints_;
    std::unique_ptr<ProceduralPreviewContext> context_;
};

// A graph of the shelf, or the first graph of a package.
class TavrelComputation : public IPreviewsComputation
{
public:
    explicit TavrelComputation(std::unique_ptr<ProceduralPreviewContext> context)
        : context_(std::move(context))
    {
    }

    // The hints passed here are ignored; the context already has those from creation.
    QMap<QString, QImage> compute(const PreviewComputationHints&) override { return context_->compute(); }
    int cacheVariant() override { return context_->cacheVariant(); }

private:
    std::unique_ptr<ProceduralPreviewContext> context_;
};

} // namespace

struct DataSourceProcedural::Impl_
{
    // Index 0 the edged sphere, 1 the rounded one (materials).
    Renderers renderers;
    QMutex mutex;
    std::atomic<bool> ready { false };

    // Checks twice: the first test spares later calls the mutex, the second stops a thread that
    // waited for it from building the renderers again.
    void ensureRenderers(IDataPreview& preview)
    {
        if (ready)
            return;
        const QMutexLocker locker(&mutex);
        if (ready)
            return;
        renderers[0] = createPreviewRenderer(preview, IDataPreview::PreviewShapeEdges);
        renderers[1] = createPreviewRenderer(preview, IDataPreview::PreviewShapeRounded);
        // Set last, so a thread that sees true without locking also sees both renderers.
        ready = true;
    }
};

DataSourceProcedural::DataSourceProcedural()
    : impl_(std::make_unique<Impl_>())
{
}

DataSourceProcedural::~DataSourceProcedural()
{
    // If no computation was ever asked for there is nothing to free and no GL context is needed.
    // Otherwise the renderers are destroyed with the context current, before the rest of the
    // engine goes.
    if (impl_->ready)
        OpenGlManager::runInContext([this] {
            impl_->renderers[0].reset();
            impl_->renderers[1].reset();
        });
}

std::unique_ptr<MaterialRenderer> DataSourceProcedural::createPreviewRenderer(IDataPreview& preview, int shape)
{
    auto renderer = std::make_unique<MaterialRenderer>();
    renderer->setEnvironmentMap(preview.environmentMap());
    // The shader is optional; without one the renderer keeps what it was built with.
    if (preview.shader())
        renderer->setShader(preview.shader());
    renderer->setMesh(preview.meshMaps(shape));
    return renderer;
}

QMap<QString, QImage> DataSourceProcedural::fallbackPreviews(const QSize& size)
{
    static const QMap<QString, QImage> fallback = [size] {
        // An invalid size would give a null image, so a single pixel is used instead.
        QImage red(size.isValid() ? size : QSize(1, 1), QImage::Format_ARGB32);
        red.fill(Qt::red);
        return QMap<QString, QImage> { { kDefaultPreview, red } };
    }();
    return fallback;
}

// Returns white pixels whose alpha is the mean of red, green and blue, scaled by the pixel's own
// alpha. For (90, 120, 150) the grey is 120: an opaque pixel gets alpha 120, and one with alpha
// 128 gets 128 * 120 / 255 = 60.
QImage DataSourceProcedural::greyToAlphaMask(const QImage& image)
{
    // This format is not premultiplied, so the colours read below are the real ones. The caller's
    // image is left untouched.
    QImage mask = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < mask.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(mask.scanLine(y));
        for (int x = 0; x < mask.width(); ++x) {
            const QRgb pixel = line[x];
            const int grey = (qRed(pixel) + qGreen(pixel) + qBlue(pixel)) / 3;
            line[x] = qRgba(255, 255, 255, qAlpha(pixel) * grey / 255);
        }
    }
    return mask;
}

uint64_t DataSourceProcedural::stateHash(const Object& object)
{
    return object.hash({ QStringLiteral("*/uid") }, 1);
}

uint64_t DataSourceProcedural::stateHash(AbstractResource* resource)
{
    // The appended "1" is part of what is hashed, so changing it gives every resource a new hash.
    // A null resource hashes to 0.
    return resource ? versionHash(resource->version() + QByteArray("1")) : 0;
}

IPreviewsComputation* DataSourceProcedural::createComputation(
    const Object& object, const PreviewComputationHints& hints)
{
    IDataPreview* preview = IDataPreview::instance();
    if (!preview)
        return nullptr;
    // Must come before the computation is made, which only borrows the array.
    impl_->ensureRenderers(*preview);
    // A null object has no copy: its computation answers with the fallback.
    std::unique_ptr<DataContext> copy = object.isNull() ? nullptr : object.cloneAsContext();
    return new DataSourceProceduralComputation(&impl_->renderers, preview->engine(), std::move(copy), hints);
}

IPreviewsComputation* DataSourceProcedural::createComputation(
    AbstractResource* resource, const PreviewComputationHints& hints)
{
    IDataPreview* preview = IDataPreview::instance();
    if (!preview)
        return nullptr;
    ResourceTavrel* graph = nullptr;
    if (auto* package = qobject_cast<ResourceTavrelPackage*>(resource)) {
        const std::vector<LockedRef<ResourceTavrel>> graphs = package->graphs();
        // A package without graphs still gets a computation, one that returns the fallback. A
        // resource that is neither package nor graph gets null.
        graph = graphs.empty() ? nullptr : graphs.front().get();
    } else if (!(graph = qobject_cast<ResourceTavrel*>(resource))) {
        return nullptr;
    }
    impl_->ensureRenderers(*preview);
    auto context = std::make_unique<ProceduralPreviewContext>();
    context->renderers = &impl_->renderers;
    context->engine = preview->engine();
    context->setGraph(graph);
    context->hints = hints;
    // Compared with the output's identifier exactly, case included. Tweaks and inputs keep their
    // empty defaults, so the graph is shown with its own values.
    context->alphaOutputId = QByteArrayLiteral("Opacity");
    return new TavrelComputation(std::move(context));
}

} // namespace Qvx::PreviewEngines
