#pragma once

#include "data/src/Object.h"
#include "export/src/ExportConfig.h"
#include "export/src/ExportMapEntry.h"

#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <memory>

namespace Qvx {

class View2DRenderDelegate;

// Computes and writes the output maps of one export for one stack of one texture set. The constructor works
// out which inputs the maps need; `start` asks the render service to render them and returns; the render
// callback hands the results to the OpenGL manager's worker thread, where the maps are made and written. Ends
// once with `exportEnded`, carrying the status (0 not ended, 1 ok, 2 warnings, 3 error, 4 canceled) and the
// written files. A map that could not be written makes the status an error and is listed with its file; the
// maps written stay. A step that throws on the worker thread ends the job with an error, logged.
//
// Threads: the constructor, `start`, `expectedFiles` and `results` run on the thread that owns the job.
// `progressChanged` and `exportEnded` come from that thread for the early ends of `start`, and from the GL
// worker thread afterwards. `requestCancel` may be called from any thread. The job must outlive its export:
// keep it until `results` has returned.
class MapsExportJob : public QObject
{
    Q_OBJECT

public:
    struct Results
    {
        int status = 0;
        QMap<QString, QString> files; // output-map file name -> written file
        QMap<QString, QString> notWritten; // output-map file name -> the file that should have been written
    };
    class Impl_;

    // `view2DDelegate` may be null; the job neither owns nor releases it.
    MapsExportJob(View2DRenderDelegate* view2DDelegate, const ExportMapsDesc& maps, const QString& outputPath,
        const Object& stack, const ExportConfig& parameters, QObject* parent = nullptr);
    ~MapsExportJob() override;

    // Once, after connecting to the signals.
    void start();
    // Output-map file name -> the file the job will write; computed before anything is rendered.
    QMap<QString, QString> expectedFiles() const;
    // Only after `start`: waits in a local event loop until the job has ended, then returns its results.
    Results results();

    Impl_* impl() const { return impl_.get(); }

public slots:
    void requestCancel();

signals:
    void progressChanged(float progression, QString message);
    void exportEnded(Qvx::MapsExportJob::Results results);

private:
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx

Q_DECLARE_METATYPE(Qvx::MapsExportJob::Results)
