#pragma once

#include "data/src/Object.h"
#include "export/src/ExportConfig.h"
#include "export/src/ExportMapEntry.h"
#include "export/src/ExportPlaceholders.h"

#include <QList>
#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

namespace Qvx {

class ExporterConfiguration;
class ResourceShaderFetcher;
class View2DRenderDelegate;

// The host services an export uses; owned by the caller, referred to by the job.
struct ExportHost
{
    View2DRenderDelegate* view2DDelegate = nullptr; // may be null
    ResourceShaderFetcher* shaderFetcher = nullptr; // may be null
};
using ExportContext = ExportHost;

// The output maps of one stack with their final file names, and the results to fill.
struct StackExportPlan
{
    ExportMapsDesc maps;
    ExportedMaps exported; // one per map, same order; `pattern` as the preset gives it
};

// Exports the texture sets of the open document by the configuration's preset: selects the stacks to export,
// plans their file names once (a name taken already gets "_<k>"), then writes every selected stack with one
// maps export job on the OpenGL manager's worker thread. Announces the expected files with
// `exportAboutToStart`, reports progress, ends once with `exportEnded` (status 1 ok, 2 warnings, 3 error,
// 4 canceled, and the written files per stack). An export folder holds a ".lock" file while maps are written.
// When the configuration asks for the shader parameters, "<project name>.json" in the export folder then names
// the planned file of each document channel of every labelled stack.
//
// Threads: build it, `start` it and wait on `results` on the application thread. The job must outlive its
// export. `requestCancel` may be called from any thread.
class StacksExportJob : public QObject
{
    Q_OBJECT

public:
    struct Results
    {
        int status = 0;
        QMap<Object, ExportedMaps> maps;
    };
    class Impl_;

    // None of the pointers is owned; all must outlive the job.
    StacksExportJob(ExporterConfiguration* configuration, ExportHost& host, ExportPathResolver* resolver,
        const QList<Object>& stacks, QObject* parent = nullptr);
    ~StacksExportJob() override;

    void start();
    // Waits in a local event loop until `exportEnded`, then returns the complete results.
    Results results();
    // The expected file of every output map of every stack that has one; nothing is rendered or written.
    QMap<Object, ExportedMaps> expectedExports() const;

    Impl_* impl() const { return impl_; }

public slots:
    void requestCancel();

signals:
    void exportAboutToStart(QMap<Qvx::Object, Qvx::ExportedMaps> expected);
    void progressChanged(float progression, QStringList messages);
    void exportEnded(Qvx::StacksExportJob::Results results);

private:
    Impl_* impl_ = nullptr;
};

// A plan name made safe: forbidden characters replaced by "_", "\" read as "/", and no segment that is empty,
// "." or ".." (so no name leaves the export folder); real sub-folders stay.
QString safePlanName(const QString& name);

} // namespace Qvx

Q_DECLARE_METATYPE(Qvx::StacksExportJob::Results)
