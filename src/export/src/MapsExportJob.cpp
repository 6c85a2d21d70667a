/*
 * Runs the export of one stack's maps, from collecting the needed inputs to reporting the files.
 * The constructor works out the inputs, start() sends their render descriptions to the render
 * service, and the service's callback queues renderFinished on the GL worker, which writes the
 * textures. Each way out goes through finish(), which lets only the first outcome count, stores it
 * and emits exportEnded. results() waits for that signal in a local event loop, so the stored
 * outcome is shared between threads under a lock and atomics.
 */
#include "export/src/MapsExportJob.h"

#include "data/src/DataContext.h"
#include "datautils/src/MaterialPresenter.h"
#include "datautils/src/MaterialStackPresenter.h"
#include "export/src/ExportChannelMixing.h"
#include "export/src/ExportConstants.h"
#include "export/src/MapsExportJobImpl.h"
#include "export/src/QmlExportStatus.h"
#include "oglutils/src/OpenGlManager.h"
#include "renderservice/src/RenderService.h"
#include "utils/src/Concurrent.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QThread>
#include <algorithm>
#include <mutex>
#include <tuple>

namespace Qvx {

namespace {

// Queued connections copy signal arguments by their registered type name, hence both spellings of
// each type.
void registerResultsMetaType()
{
    static std::once_flag once;
    std::call_once(once, [] {
        qRegisterMetaType<MapsExportJob::Results>("MapsExportJob::Results");
        qRegisterMetaType<MapsExportJob::Results>("Qvx::MapsExportJob::Results");
        qRegisterMetaType<ExportMapsDesc>("ExportMapsDesc");
        qRegisterMetaType<ExportMapsDesc>("Qvx::ExportMapsDesc");
    });
}

// The sort key of render descriptions. Equal descriptions must end up side by side, since
// std::unique removes only neighbours.
auto descFields(const RenderDesc& d)
{
    return std::make_tuple(d.uid, d.reserved, d.resolutionLog2, d.channel, d.output, d.renderOptions.kind,
        d.renderOptions.option0, d.renderOptions.option1, d.renderOptions.option2, d.renderOptions.flag0,
        d.renderOptions.flag1);
}

QString stackName(const Object& stack)
{
    return MaterialStackPresenter(stack).displayName(QStringLiteral("_"));
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Impl_

MapsExportJob::Impl_::Impl_(MapsExportJob* owner_, View2DRenderDelegate* delegate, const ExportMapsDesc& maps_,
    const QString& outputPath_, const Object& stack_, const ExportConfig& parameters_)
    : owner(owner_)
    , view2DDelegate(delegate)
    , maps(maps_)
    , material(MaterialPresenter::findMaterial(stack_))
    , stack(stack_)
    , outputPath(outputPath_)
    , parameters(parameters_)
{
    // One step per map plus three for the job: four maps make seven steps. The sum is never 0, so
    // reportStep can divide by it.
    totalSteps = int(maps.size()) + 3;
    const QSize asked = parameters.resolutionLog2;
    // Both sides must be positive for the asked size to count; (11, 0) falls back to the
    // material's own resolution.
    if (asked.width() > 0 && asked.height() > 0) {
        size = asked;
    } else {
        const auto own = MaterialPresenter(material).resolutionLog2();
        size = QSize(own.first, own.second);
    }
    // Collected here rather than in start(), so that expectedFiles() can answer without a render.
    const RequiredExportInputs inputs = collectRequiredInputs(maps, parameters, stack);
    requiredInputs = inputs.requests;
    warnings = inputs.warnings;
    hasInputs = inputs.hasInputs;
}

void MapsExportJob::Impl_::reportStep(const QString& message)
{
    // The fraction counts the steps done before this one: with seven steps the first call reports
    // 0 and the second 1/7.
    emit owner->progressChanged(float(doneSteps) / float(totalSteps), message);
    ++doneSteps;
}

void MapsExportJob::Impl_::finish(const Results& outcome)
{
    // A step that failed after another already ended the job must not end it twice.
    if (ended.exchange(true))
        return;
    {
        QMutexLocker lock(&resultLock);
        resultFiles = outcome.files;
        resultNotWritten = outcome.notWritten;
    }
    // Stored after the files, because results() takes a non-zero status as the sign that the job
    // has ended.
    resultStatus.store(outcome.status);
    // Emitted on the thread that ended the job, which may be the GL worker; receivers living
    // elsewhere need a queued connection.
    emit owner->exportEnded(outcome);
}

void MapsExportJob::Impl_::finish(int status, const QMap<QString, QString>& files)
{
    Results outcome;
    outcome.status = status;
    outcome.files = files;
    finish(outcome);
}

MapsExportJob::Results MapsExportJob::Impl_::currentResults() const
{
    Results results;
    results.status = resultStatus.load();
    QMutexLocker lock(&resultLock);
    results.files = resultFiles;
    results.notWritten = resultNotWritten;
    return results;
}

RenderDescList MapsExportJob::Impl_::renderDescriptions() const
{
    // The uid of the stack's layers, used for the inputs that are not object channels; 0 when the
    // stack is invalid or has no "stack" member.
    const uint64_t layersUid = stack.isValid() && stack.findMember("stack") ? stack.getObject("stack").uid() : 0;
    DataContext* context = stack.context();
    RenderDescList descs;
    for (auto it = requiredInputs.cbegin(); it != requiredInputs.cend(); ++it) {
        const RenderRequest& request = it.value();
        RenderDesc desc;
        desc.uid = layersUid;
        // An object channel is rendered from the object itself, looked up by uid in the stack's
        // context, instead of from the whole layer stack.
        if (it.key().mapId.type() == MapIdType::ObjectChannel) {
            const qint64 uid = it.key().mapId.id().value<MapID::ObjectChannel>().objectUid;
            const Object object = context ? context->findObject(uint64_t(uid)) : Object();
            desc.uid = object.uid();
            desc.output = object.isValid() && object.typeName() == "DataLayerInstance" ? 2 : 0;
        }
        desc.resolutionLog2 = { { size.width(), size.height() } };
        desc.channel = int32_t(request.channelType);
        desc.renderOptions.kind = request.padding.mode;
        desc.renderOptions.option0 = request.padding.option;
        desc.renderOptions.option1 = request.padding.kind;
        desc.renderOptions.option2 = request.padding.width;
        desc.renderOptions.flag0 = request.renderFlag;
        desc.renderOptions.flag1 = request.normalCoordinateFlag;
        descs.push_back(desc);
    }
    std::sort(descs.begin(), descs.end(),
        [](const RenderDesc& a, const RenderDesc& b) { return descFields(a) < descFields(b); });
    // Inputs are kept per output map, so two maps that read the same channel with the same padding
    // produce equal descriptions; they are rendered once.
    descs.erase(std::unique(descs.begin(), descs.end()), descs.end());
    return descs;
}

// Checks what can end the job early, then asks the service to render. The early ends emit
// exportEnded before this returns, so listeners must be connected before start().
void MapsExportJob::Impl_::startRender()
{
    if (maps.isEmpty()) {
        finish(QmlExportStatus::Status_Ok, {});
        return;
    }
    // Missing inputs are an error only when there are warnings to explain them; without warnings
    // the job goes on.
    if (!hasInputs && !warnings.isEmpty()) {
        logError(ExportChannel::MapExporter,
            exportTr("Nothing could have been exported on the %1 stack:").arg(stackName(stack)));
        for (const QString& warning : warnings)
            logError(ExportChannel::MapExporter, exportTr("    %1").arg(warning));
        finish(QmlExportStatus::Status_Error, {});
        return;
    }
    const RenderDescList descs = renderDescriptions();
    // The callback and the queued step hold this bare pointer, so the job must stay alive until it
    // has ended.
    Impl_* self = this;
    const ExportMapsDesc mapsCopy = maps;
    const TextureRenderCallback callback
        = [self, mapsCopy](const RenderDescList& rendered, const RenderResultList& results) {
              // Only queues the work: the callback may run on any thread. The step claims the worker's context
              // itself, so that a worker without one still ends the job.
              const RenderDescList descCopy = rendered;
              // Copied because the step runs later, when the references passed to the callback may
              // no longer be valid.
              const RenderResultList resultCopy = results;
              std::future<void> queued = Concurrent::run(OpenGlManager::workerThread(),
                  [self, mapsCopy, descCopy, resultCopy]() { self->renderFinished(mapsCopy, descCopy, resultCopy); });
              // Without a GL worker the job could never end: end it here.
              if (queued.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
                  try {
                      // A future that is ready at once holds either a step that already ran or the
                      // exception that kept it from running; get() rethrows the latter.
                      queued.get();
                  } catch (const std::exception& e) {
                      logError(ExportChannel::MapExporter,
                          QStringLiteral("The maps of the %1 stack cannot be written: %2")
                              .arg(stackName(self->stack), QString::fromUtf8(e.what())));
                      self->finish(QmlExportStatus::Status_Error, {});
                  }
              }
          };
    // The last point at which a cancel saves the rendering; a later one is noticed in
    // renderFinished.
    if (cancel.load()) {
        finish(QmlExportStatus::Status_Canceled, {});
        return;
    }
    RenderService& service = RenderService::instance();
    // Without a delegate the service would never call back and the job would wait for ever.
    if (!service.hasDelegate()) {
        logError(ExportChannel::MapExporter,
            QStringLiteral("Nothing can be rendered for the %1 stack: the render service has no delegate")
                .arg(stackName(stack)));
        finish(QmlExportStatus::Status_Error, {});
        return;
    }
    reportStep(exportTr("Computing textures results"));
    // Started before the request, so the duration logged in renderFinished covers rendering and
    // writing.
    timer.start();
    bool accepted = false;
    bool invoked = false;
    // On the service's own thread a direct call can return whether the request was accepted.
    // Across threads the call is queued and Qt cannot deliver a return value, so there `accepted`
    // only says that the call was posted.
    if (service.thread() == QThread::currentThread()) {
        invoked = QMetaObject::invokeMethod(&service, "render", Qt::DirectConnection, Q_RETURN_ARG(bool, accepted),
            Q_ARG(RenderDescList, descs), Q_ARG(TextureRenderCallback, callback));
    } else {
        invoked = QMetaObject::invokeMethod(&service, "render", Qt::AutoConnection, Q_ARG(RenderDescList, descs),
            Q_ARG(TextureRenderCallback, callback));
        accepted = invoked;
    }
    if (!invoked || !accepted) {
        logError(ExportChannel::MapExporter,
            QStringLiteral("The render service refused to render the inputs of the %1 stack").arg(stackName(stack)));
        finish(QmlExportStatus::Status_Error, {});
    }
}

// Runs the writing step on the GL worker and turns each failure into an outcome. The lists are
// taken by value, so the step owns its data.
void MapsExportJob::Impl_::renderFinished(ExportMapsDesc mapsDesc, RenderDescList descList, RenderResultList resultList)
{
    Results outcome;
    outcome.status = QmlExportStatus::Status_Ok;
    // Nothing waits on this thread's futures: a step that throws must still end the job, or its caller waits
    // for ever.
    const auto failed = [&](const QString& reason) {
        logError(ExportChannel::MapExporter,
            QStringLiteral("The maps of the %1 stack cannot be written: %2").arg(stackName(stack), reason));
        outcome.status = QmlExportStatus::Status_Error;
        try {
            const QMap<QString, QString> expected = expectedFiles();
            for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
                // Files already recorded stay in the outcome. With a, b and c expected and a
                // recorded, b and c are listed as not written.
                if (!outcome.files.contains(it.key()))
                    outcome.notWritten.insert(it.key(), it.value());
            }
        } catch (...) {
            // What made the step fail may fail the list too: the job ends all the same.
        }
    };
    try {
        // A cancel that came during rendering drops the rendered results before anything is
        // written.
        if (cancel.load()) {
            finish(QmlExportStatus::Status_Canceled, {});
            return;
        }
        reportStep(exportTr("Preparing textures writing"));
        bool ran = false;
        // The lambda is skipped when the thread has no context, and `ran` is the only trace of
        // that.
        OpenGlManager::runWithContextData([&](OglUtils::OglContextData& context) {
            ran = true;
            writeTextures(context, descList, resultList, mapsDesc, outcome);
        });
        // A thread without a GL context writes nothing: that must not read as a success.
        if (!ran)
            failed(QStringLiteral("this thread has no OpenGL context"));
        logDebugInfo(ExportChannel::MapExporter).noquote()
            << QStringLiteral("Export duration: %1ms").arg(timer.isValid() ? timer.elapsed() : 0);
    } catch (const std::exception& e) {
        failed(QString::fromUtf8(e.what()));
    } catch (...) {
        failed(QStringLiteral("unknown error"));
    }
    finish(outcome);
}

// Tells whether one source of the output map `mapUid` can be supplied. Channel inputs are looked
// up under the output map, the identifier and an input position, so a requirement of another
// output map does not count.
bool MapsExportJob::Impl_::isChannelAvailable(uint64_t mapUid, const MapID& mapId) const
{
    switch (mapId.type()) {
    case MapIdType::Constant:
        return true;
    case MapIdType::DocumentChannel:
    case MapIdType::ObjectChannel:
        return requiredInputs.contains({ mapUid, mapId, 0 });
    case MapIdType::VirtualMap: {
        const ConvertedMapDesc* desc = findConvertedMap(mapId.toString());
        if (!desc)
            return false;
        const QList<BindingDesc> bindings = desc->inputs(stack);
        for (int i = 0; i < bindings.size(); ++i) {
            // Only mandatory bindings with a channel can fail the map, each looked up by its
            // position. With a mandatory binding at 0 and an optional one at 1, only position 0
            // has to be present.
            if (bindings[i].channel != 0 && bindings[i].mandatory && !requiredInputs.contains({ mapUid, mapId, i }))
                return false;
        }
        return true;
    }
    case MapIdType::MeshMap:
        // Mesh maps are not rendered by this job; the material has to own a resource for the
        // usage.
        return MaterialPresenter(material).meshMapResource(MeshMapUsage(mapId.toUInt())) != nullptr;
    default:
        return false;
    }
}

// Lists a map as soon as one of its channels has an available source, so one usable channel out of
// three is enough. The result is keyed by map path, and a later map with the same path replaces
// the earlier entry.
QMap<QString, QString> MapsExportJob::Impl_::expectedFiles() const
{
    QMap<QString, QString> files;
    if (!hasInputs)
        return files;
    for (const ExportMapEntry& entry : maps) {
        // A map may have parameters of its own, so the extension can differ between the maps of
        // one job.
        const ExportConfig& effective = effectiveParameters(entry, parameters);
        bool listed = false;
        for (const ExportData::DataExportChannel& channel : entry.map.channels) {
            if (isChannelAvailable(entry.map.uid, mapIdOf(channel))) {
                listed = true;
                break;
            }
        }
        if (!listed)
            continue;
        const QString name = QString::fromStdString(entry.map.path);
        files.insert(name, plannedFile(name, effective));
    }
    return files;
}

// With the output path "out/Body" and the map "Base", a png goes to "out/Body/Base.png", while psd
// gives "out/Body.psd" for each map.
QString MapsExportJob::Impl_::plannedFile(const QString& mapName, const ExportConfig& effective) const
{
    // Every map of a layered export goes into one file named after the output base.
    if (effective.extension() == QLatin1String("psd"))
        return outputPath + QStringLiteral(".psd");
    return QStringLiteral("%1/%2.%3").arg(outputPath, mapName, effective.extension());
}

// ---------------------------------------------------------------------------------------------------------------
// Facade

MapsExportJob::MapsExportJob(View2DRenderDelegate* view2DDelegate, const ExportMapsDesc& maps,
    const QString& outputPath, const Object& stack, const ExportConfig& parameters, QObject* parent)
    : QObject(parent)
{
    // Comes before the job can emit anything, so the first queued signal already finds its types.
    registerResultsMetaType();
    impl_ = std::make_unique<Impl_>(this, view2DDelegate, maps, outputPath, stack, parameters);
}

MapsExportJob::~MapsExportJob() = default;

void MapsExportJob::start()
{
    impl_->startRender();
}

QMap<QString, QString> MapsExportJob::expectedFiles() const
{
    return impl_->expectedFiles();
}

// Blocks the caller while its thread keeps handling events, and returns at once when the job has
// already ended. Call it after start(), as the wait ends only with exportEnded. The queued
// connection matters: a quit delivered directly before exec() would be lost.
MapsExportJob::Results MapsExportJob::results()
{
    QEventLoop loop;
    // Connected before the status is read: an end emitted in between still quits the loop.
    connect(this, &MapsExportJob::exportEnded, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    if (impl_->resultStatus.load() == 0)
        loop.exec();
    return impl_->currentResults();
}

// Only raises a flag, so the job ends as canceled at its next check and not at once; a job that
// has ended keeps its outcome.
void MapsExportJob::requestCancel()
{
    impl_->cancel.exchange(true);
}

} // namespace Qvx
