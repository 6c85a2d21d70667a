/*
 * Plans and runs the export of material stacks to texture files. The constructor filters the
 * stacks and gives each map a unique name. `start` announces the expected files, runs a virtual
 * preset's first step, then hands the stacks to the OpenGL worker, which exports them one after
 * another and sends the preset's last step back to the application thread. The end is claimed
 * once: results are stored, a flag is raised and `exportEnded` is emitted, which is what `results`
 * waits for. A cancel sets a flag tested between stacks and is also forwarded to the running map
 * job.
 */
#include "export/src/StacksExportJob.h"

#include "datautils/src/MaterialStackPresenter.h"
#include "export/src/ExportChannelMixing.h"
#include "export/src/ExportConstants.h"
#include "export/src/ExporterConfiguration.h"
#include "export/src/MapExporter.h"
#include "export/src/MapsExportJob.h"
#include "export/src/PresetLookup.h"
#include "export/src/QmlExportStatus.h"
#include "export/src/RequiredExportInputs.h"
#include "export/src/ShaderInstancesFile.h"
#include "export/src/VirtualExportPreset.h"
#include "k7applicationstate/src/K7AppState.h"
#include "k7applicationstate/src/K7CoreApplication.h"
#include "k7applicationstate/src/K7PaintProject.h"
#include "log/src/LogManager.h"
#include "oglutils/src/OpenGlManager.h"
#include "utils/src/Concurrent.h"
#include "utils/src/FilePaths.h"
#include "utils/src/MemorySettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QMutex>
#include <QSet>
#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>

namespace Qvx {

namespace {

// Queued connections find argument types by name, so each type is registered under both its plain
// and its `Qvx::` spelling.
void registerResultsMetaType()
{
    static std::once_flag once;
    std::call_once(once, [] {
        qRegisterMetaType<StacksExportJob::Results>("StacksExportJob::Results");
        qRegisterMetaType<StacksExportJob::Results>("Qvx::StacksExportJob::Results");
        qRegisterMetaType<QMap<Object, ExportedMaps>>("QMap<Object,ExportedMaps>");
        qRegisterMetaType<QMap<Object, ExportedMaps>>("QMap<Qvx::Object,Qvx::ExportedMaps>");
    });
}

// This name is also the key for a texture set's settings, so the enabled check in the constructor
// must use the same `_` separator.
QString displayName(const Object& stack)
{
    return MaterialStackPresenter(stack).displayName(QStringLiteral("_"));
}

// Removes the lock file however `run` returns.
struct LockFile
{
    explicit LockFile(const QString& folder)
        : path(folder + QDir::separator() + QStringLiteral(".lock"))
    {
        QFile file(path);
        (void)file.open(QIODevice::WriteOnly); // a folder that cannot take it is reported by the maps
    }
    ~LockFile() { QFile::remove(path); }
    QString path;
};

using PresetStep = bool (VirtualExportPreset::*)(const QString&, const QList<Object>&, MemorySettings&);

} // namespace

// Turns a resolved pattern into a relative name. Backslashes become slashes before the split, and
// empty, `.` and `..` segments are dropped: if `sanitizeFileName` leaves it unchanged, `/a/../b\c`
// becomes `a/b/c`. A name made only of dropped segments comes back empty.
QString safePlanName(const QString& name)
{
    QString sanitized = name;
    sanitizeFileName(sanitized, 1, QStringLiteral("_"));
    sanitized.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QStringList kept;
    for (const QString& segment : sanitized.split(QLatin1Char('/'))) {
        if (!segment.isEmpty() && segment != QLatin1String(".") && segment != QLatin1String(".."))
            kept.append(segment);
    }
    return kept.join(QLatin1Char('/'));
}

// A QObject of its own, so that map jobs can report to it and `cancelRequested` can reach a job
// living on another thread.
class StacksExportJob::Impl_ : public QObject
{
    Q_OBJECT

public:
    Impl_(StacksExportJob* owner_, ExporterConfiguration* configuration_, ExportHost& host_,
        ExportPathResolver* resolver_)
        : owner(owner_)
        , configuration(configuration_)
        , host(host_)
        , resolver(resolver_)
    {
    }

    // One switch, `overridePadding`, selects both padding and dilation, so a texture set overrides
    // the two together or not at all.
    ExportConfig textureSetExportConfig(const QString& name) const
    {
        ExportConfig config;
        config.extension() = configuration->fileFormat();
        config.bitDepth = configuration->bitDepth();
        const ExporterConfiguration::TextureSetSettings overrides = configuration->textureSetSettings(name);
        config.padding = overrides.overridePadding ? overrides.padding : configuration->padding();
        config.dilationSize() = overrides.overridePadding ? overrides.dilation : configuration->dilation();
        config.dithering = configuration->dithering();
        // Sizes are base-2 logarithms, so 11 means 2048 pixels. `QSize(0, 0)` counts as valid in
        // Qt, hence the extra width test; without a usable override the size is (-1, -1).
        config.resolutionLog2 = overrides.resolutionLog2.isValid() && overrides.resolutionLog2.width() > 0
            ? overrides.resolutionLog2
            : QSize(-1, -1);
        config.withAlpha() = false;
        return config;
    }

    // For `psd` the pattern goes on to a file name below the folder; other formats get the folder
    // alone. Placeholders such as `$mesh` are still unresolved here.
    QString outputPattern() const
    {
        const QString folder = configuration->exportPath();
        if (configuration->fileFormat() != QLatin1String("psd"))
            return folder;
        return folder + (stacks.isEmpty() ? QStringLiteral("/$mesh") : QStringLiteral("/$mesh_$textureSet"));
    }

    // Without a resolver the pattern is used literally, placeholders included.
    QString resolve(const QString& pattern, const Object& stack) const
    {
        return resolver ? resolver->resolve(pattern, stack) : pattern;
    }

    // Chooses the final map names of one stack. Names must be unique across the whole export, so
    // those of the stacks planned earlier are collected first; the order of the stacks therefore
    // decides which map is renamed. A stack for which the preset yields no maps gets no plan
    // entry.
    void planStack(const Object& stack)
    {
        const QString name = displayName(stack);
        QSet<QString> taken;
        for (const StackExportPlan& planned : plan) {
            for (const ExportMapEntry& entry : planned.maps)
                taken.insert(QString::fromStdString(entry.map.path));
        }
        const ExportConfig parameters = textureSetExportConfig(name);
        const ExportMapsDesc entries = presetOutputMaps(configuration->presetUrl(), stack, parameters);
        if (entries.isEmpty())
            return;
        StackExportPlan stackPlan;
        // Each entry is copied because its path is overwritten with the final name, while
        // `pattern` keeps the preset's original text for the results.
        for (ExportMapEntry entry : entries) {
            const QString pattern = QString::fromStdString(entry.map.path);
            QString n = safePlanName(resolve(pattern, stack));
            if (taken.contains(n)) {
                const QString found = n;
                // Suffixes are tried from 0 on the original name, not on the last attempt: with
                // `wood` and `wood_0` taken, the result is `wood_1`, never `wood_0_1`.
                for (int k = 0; taken.contains(n); ++k)
                    n = QStringLiteral("%1_%2").arg(found).arg(k);
                logWarning(ExportChannel::StacksExporter,
                    exportTr("A map with the name '%1' has already been exported. This map for the texture set "
                             "'%2' will be renamed '%3'.")
                        .arg(found, name, n));
            }
            taken.insert(n);
            entry.map.path = n.toStdString();
            stackPlan.maps.append(entry);
            // `exported` and `maps` grow in step, so index i means the same map in both;
            // `expectedExports` and `exportStack` rely on this.
            ExportedMap exported;
            exported.pattern() = pattern;
            stackPlan.exported.append(exported);
        }
        plan.insert(stack, stackPlan);
    }

    // Builds the same map job as `exportStack` for each planned stack but never starts it, asking
    // only for the files it would write. A map the job does not list keeps its path as planned.
    QMap<Object, ExportedMaps> expectedExports() const
    {
        QMap<Object, ExportedMaps> result;
        const QString pattern = outputPattern();
        for (const Object& stack : stacks) {
            const StackExportPlan stackPlan = plan.value(stack);
            if (stackPlan.maps.isEmpty())
                continue;
            const QString name = displayName(stack);
            MapsExportJob job(
                host.view2DDelegate, stackPlan.maps, resolve(pattern, stack), stack, textureSetExportConfig(name));
            const QMap<QString, QString> files = job.expectedFiles();
            ExportedMaps list = stackPlan.exported;
            for (int i = 0; i < stackPlan.maps.size(); ++i) {
                const QString mapName = QString::fromStdString(stackPlan.maps[i].map.path);
                if (files.contains(mapName))
                    list[i].path() = files.value(mapName);
            }
            result.insert(stack, list);
        }
        return result;
    }

    // Reports the fraction reached before this step, then counts the step if asked. With four
    // stacks the second one reports 1/4 and leaves `done` at 2. The signal is emitted after the
    // lock is released, so a slot may lead back here without a deadlock.
    void reportProgress(const QString& message, bool count)
    {
        int old = 0;
        {
            QMutexLocker lock(&progressLock);
            old = done;
            currentMessage = message;
            if (count)
                ++done;
        }
        emit owner->progressChanged(float(old) / float(std::max(total, 1)), { message + QStringLiteral("...") });
    }

    // Scales a map job's own progress into its stack's share. `done` already includes the current
    // stack, hence the minus one: at `done` 2 of 4 and x 0.5 the result is (2 - 1 + 0.5) / 4 =
    // 0.375.
    void relayProgress(float x, const QString& message)
    {
        int d = 0;
        QString stackMessage;
        {
            QMutexLocker lock(&progressLock);
            d = done;
            stackMessage = currentMessage;
        }
        const float t = float(std::max(total, 1));
        emit owner->progressChanged((float(d) - 1.f + x) / t, { stackMessage + QStringLiteral("..."), message });
    }

    // The step may change the settings it receives, and they are stored back even when it fails.
    int runPresetStep(VirtualExportPreset* preset, PresetStep step)
    {
        const QString url = preset->url().toString();
        MemorySettings settings = configuration->presetSettings(url);
        const bool ok = (preset->*step)(configuration->exportPath(), stacks, settings);
        configuration->setPresetSettings(url, settings);
        return ok ? QmlExportStatus::Status_Ok : QmlExportStatus::Status_Error;
    }

    int exportStack(const Object& stack, const QString& pattern)
    {
        const QString name = displayName(stack);
        const StackExportPlan stackPlan = plan.value(stack);
        if (stackPlan.maps.isEmpty())
            return QmlExportStatus::Status_Ok;
        reportProgress(exportTr("Exporting texture set <b>%1</b>").arg(name), true);
        MapsExportJob job(
            host.view2DDelegate, stackPlan.maps, resolve(pattern, stack), stack, textureSetExportConfig(name));
        // The job is created on the worker while this object belongs to the thread that built it,
        // so progress arrives there as a queued call. That is why `done` and `currentMessage` need
        // the mutex.
        connect(&job, &MapsExportJob::progressChanged, this, &Impl_::relayProgress);
        // Connected before the flag is tested, while `requestCancel` sets the flag before
        // emitting. Whichever side comes first, the job learns of the cancel; swapping either
        // order could lose it.
        const QMetaObject::Connection cancelConnection
            = connect(this, &Impl_::cancelRequested, &job, &MapsExportJob::requestCancel);
        // A cancel that came before the connection still reaches this job.
        if (cancel.load())
            job.requestCancel();
        job.start();
        const MapsExportJob::Results results = job.results(); // a nested loop runs the job's work here
        disconnect(cancelConnection);
        // Puts the paths of the files the job reports into the plan, from which `end` builds the
        // results. Maps missing from the report are left alone.
        StackExportPlan& stored = plan[stack];
        for (int i = 0; i < stored.maps.size() && i < stored.exported.size(); ++i) {
            const QString mapName = QString::fromStdString(stored.maps[i].map.path);
            if (results.files.contains(mapName))
                stored.exported[i].path() = results.files.value(mapName);
        }
        return results.status;
    }

    // The lock file lives exactly as long as this call, so it is created after the preset's
    // `beforeExport` and removed before its `afterExport`.
    int run()
    {
        const LockFile lock(configuration->exportPath());
        const QString pattern = outputPattern();
        if (cancel.load())
            return QmlExportStatus::Status_Canceled;
        int result = QmlExportStatus::Status_Ok;
        for (const Object& stack : stacks) {
            // Keeps the numerically greatest status of the stacks, so the order of the
            // enumeration's values matters.
            result = std::max(result, exportStack(stack, pattern));
            // A cancel overrides the statuses gathered so far and skips the shader-instances file.
            if (cancel.load())
                return QmlExportStatus::Status_Canceled;
        }
        // A failure here is only logged as a warning; it does not change the status of the export.
        if (configuration->exportShaderParams())
            writeShaderInstances();
        logInfo(ExportChannel::StacksExporter, QStringLiteral("Map export ended"));
        return result;
    }

    // The shader-instances file names, per labelled stack, the planned file of each document channel.
    void writeShaderInstances() const
    {
        ShaderInstancesPlan instancesPlan;
        for (auto it = plan.cbegin(); it != plan.cend(); ++it) {
            // The plan's names are used as they stand, whether or not the map job reported a file
            // for them.
            QList<ShaderInstancesMap>& maps = instancesPlan[it.key()];
            for (const ExportMapEntry& entry : it.value().maps) {
                ShaderInstancesMap map { QString::fromStdString(entry.map.path), std::nullopt };
                if (!entry.map.channels.empty())
                    map.firstChannel = mapIdOf(entry.map.channels[0]);
                maps.append(map);
            }
        }
        (void)writeShaderInstancesFile(host.shaderFetcher, document, instancesPlan, configuration->fileFormat(),
            configuration->exportPath(), projectName);
    }

    // Blocks the worker until the step has run, so the application thread must stay free to
    // execute it. Exceptions are caught inside the task and become an error status.
    int finalizeOnApplicationThread(VirtualExportPreset* preset)
    {
        std::future<QmlExportStatus::E> future
            = Concurrent::run(QCoreApplication::instance()->thread(), [this, preset]() {
                  reportProgress(exportTr("Finalizing export"), false);
                  try {
                      return QmlExportStatus::E(runPresetStep(preset, &VirtualExportPreset::afterExport));
                  } catch (const std::exception& e) {
                      logError(ExportChannel::StacksExporter,
                          QStringLiteral("The export preset failed after the export: %1")
                              .arg(QString::fromUtf8(e.what())));
                  } catch (...) {
                      logError(
                          ExportChannel::StacksExporter, QStringLiteral("The export preset failed after the export"));
                  }
                  return QmlExportStatus::Status_Error;
              });
        try {
            // `get` throws if the task was discarded before it produced a value; that counts as a
            // failed finalization.
            return future.get();
        } catch (...) {
            return QmlExportStatus::Status_Error;
        }
    }

    // The worker thread's whole part: nothing waits on its future, so a step that throws ends the export here
    // with an error instead of leaving `results` waiting for ever.
    void exportTask(VirtualExportPreset* preset)
    {
        int status = QmlExportStatus::Status_Error;
        try {
            status = run();
            // After a cancel or an error the preset's `afterExport` is not called.
            if (preset && (status == QmlExportStatus::Status_Ok || status == QmlExportStatus::Status_Warn)) {
                const int finalized = finalizeOnApplicationThread(preset);
                // Only a failed finalization replaces the status, so a warning from the export
                // itself survives a successful last step.
                if (finalized != QmlExportStatus::Status_Ok && finalized != QmlExportStatus::Status_Warn)
                    status = finalized;
            }
        } catch (const std::exception& e) {
            logError(ExportChannel::StacksExporter,
                QStringLiteral("The export failed: %1").arg(QString::fromUtf8(e.what())));
            status = QmlExportStatus::Status_Error;
        } catch (...) {
            logError(ExportChannel::StacksExporter, QStringLiteral("The export failed"));
            status = QmlExportStatus::Status_Error;
        }
        end(status);
    }

    // The first call ends the export; a later one (a failure after the end) is dropped.
    bool claimEnd() { return !endClaimed_.exchange(true); }

    // The order matters: results are stored first, then `ended_` is set, then the signal goes out.
    // `results` skips waiting once it sees the flag, so raising it earlier could hand out results
    // that are not filled in yet.
    void end(int status)
    {
        if (!claimEnd())
            return;
        Results ended;
        for (auto it = plan.cbegin(); it != plan.cend(); ++it)
            ended.maps.insert(it.key(), it.value().exported);
        ended.status = status;
        {
            QMutexLocker lock(&resultsLock);
            results = ended;
        }
        ended_.store(true);
        emit owner->exportEnded(ended);
    }

    void start()
    {
        // Read on the application thread, which owns them; the worker only uses the copies.
        document = K7AppState::instance()->document();
        const K7CoreApplication_* core = K7CoreApplication_::existingInstance();
        projectName = core && core->project() ? core->project()->name() : QStringLiteral("Untitled");
        // Sent before the preset's first step, so listeners know the planned files before anything
        // is prepared or written.
        emit owner->exportAboutToStart(expectedExports());
        VirtualExportPreset* preset = MapExporter::instance()->virtualPresets().value(configuration->presetUrl());
        if (preset) {
            reportProgress(exportTr("Preparing export"), false);
            // An error here ends the export on the calling thread, with no maps in the results,
            // and the worker is never involved.
            if (runPresetStep(preset, &VirtualExportPreset::beforeExport) == QmlExportStatus::Status_Error) {
                if (!claimEnd())
                    return;
                QMutexLocker lock(&resultsLock);
                results.status = QmlExportStatus::Status_Error;
                results.maps.clear();
                // Released before emitting: a slot that calls `results` locks this same
                // non-recursive mutex and would otherwise deadlock.
                lock.unlock();
                ended_.store(true);
                emit owner->exportEnded(results);
                return;
            }
        }
        // The task claims the worker's context itself, so that a worker without one still ends the export.
        std::future<void> dropped = Concurrent::run(OpenGlManager::workerThread(), [this, preset]() {
            // Tells a callback that was never invoked from one that ran; in the first case
            // `exportTask` had no chance to end the export.
            bool ran = false;
            OpenGlManager::runWithContextData([&](OglUtils::OglContextData&) {
                ran = true;
                exportTask(preset);
            });
            if (!ran) {
                logError(ExportChannel::StacksExporter,
                    QStringLiteral("The export cannot run: the worker thread has no OpenGL context"));
                end(QmlExportStatus::Status_Error);
            }
        });
        // Without a GL worker nothing would ever end the export.
        if (dropped.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
            try {
                dropped.get();
            } catch (const std::exception& e) {
                logError(ExportChannel::StacksExporter,
                    QStringLiteral("The export cannot run: %1").arg(QString::fromUtf8(e.what())));
                end(QmlExportStatus::Status_Error);
            }
        }
    }

    StacksExportJob* owner;
    ExporterConfiguration* configuration;
    ExportHost& host;
    ExportPathResolver* resolver;
    mutable QMutex resultsLock;
    Results results;
    std::atomic<bool> ended_ { false }; // set once the results are stored
    // Set before the results are stored, unlike `ended_`, so that two threads ending at once
    // cannot both write them.
    std::atomic<bool> endClaimed_ { false };
    // The stacks that passed the constructor's filter, including those the preset gave no maps.
    QList<Object> stacks;
    QMap<Object, StackExportPlan> plan;
    std::atomic<bool> cancel { false };
    // Divisor of the progress fraction; raised to at least 1 where it is used, so an empty list
    // does not divide by zero.
    int total = 0;
    QMutex progressLock; // guards done and currentMessage
    int done = 0;
    QString currentMessage;
    Object document; // the open document when the export started
    QString projectName;

signals:
    void cancelRequested();
};

// `configuration` must not be null, and both it and `host` are kept by reference, so they have to
// outlive the job.
StacksExportJob::StacksExportJob(ExporterConfiguration* configuration, ExportHost& host, ExportPathResolver* resolver,
    const QList<Object>& stacks, QObject* parent)
    : QObject(parent)
    , impl_(new Impl_(this, configuration, host, resolver))
{
    // Done before anyone can connect to this object, so queued connections to its signals already
    // find their types.
    registerResultsMetaType();
    impl_->total = stacks.size();
    for (const Object& stack : stacks) {
        const MaterialStackPresenter presenter(stack);
        // Stacks that are invalid, unused or disabled in the configuration are neither planned nor
        // exported.
        if (!presenter.isValid() || !presenter.isUsed()
            || !configuration->isTextureSetEnabled(presenter.displayName(QStringLiteral("_"))))
            continue;
        impl_->stacks.append(stack);
        impl_->planStack(stack);
    }
}

StacksExportJob::~StacksExportJob()
{
    delete impl_;
}

void StacksExportJob::start()
{
    impl_->start();
}

// Runs a local event loop until the export ends, so the calling thread keeps handling events,
// including the preset's last step when that thread is the application's. Returns at once if the
// export is already over; called before `start`, it waits for an end that has yet to come.
StacksExportJob::Results StacksExportJob::results()
{
    QEventLoop loop;
    // Connected before the flag is read: an end emitted in between still quits the loop.
    connect(this, &StacksExportJob::exportEnded, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    if (!impl_->ended_.load())
        loop.exec();
    QMutexLocker lock(&impl_->resultsLock);
    return impl_->results;
}

QMap<Object, ExportedMaps> StacksExportJob::expectedExports() const
{
    return impl_->expectedExports();
}

void StacksExportJob::requestCancel()
{
    // The flag covers the time when no map job is connected, such as between two stacks; the
    // signal reaches the job that is running.
    impl_->cancel.exchange(true);
    emit impl_->cancelRequested();
}

} // namespace Qvx

#include "StacksExportJob.moc"
