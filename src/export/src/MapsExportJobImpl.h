#pragma once

// The state and steps of a maps export job, for the export's own sources (the input resolution and the writing
// step read them).

#include "export/src/MapsExportJob.h"
#include "export/src/RequiredExportInputs.h"
#include "oglutils/src/OglContextData.h"
#include "renderservice/src/RenderCallbacks.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QObject>
#include <QSize>
#include <atomic>

namespace Qvx {

class MapsExportJob::Impl_ : public QObject
{
    Q_OBJECT

public:
    Impl_(MapsExportJob* owner, View2DRenderDelegate* view2DDelegate, const ExportMapsDesc& maps,
        const QString& outputPath, const Object& stack, const ExportConfig& parameters);

    // The hand-off from the render service: runs on the OpenGL manager's worker thread.
    Q_INVOKABLE void renderFinished(
        Qvx::ExportMapsDesc mapsDesc, Qvx::RenderDescList descList, Qvx::RenderResultList resultList);

    void startRender();
    // The maps made from the rendered inputs and handed to the surfaces writer; raises `outcome.status`, keeps
    // `outcome.files` up to date with every file written and lists the maps that could not be written. The GL
    // worker thread, inside `context`. Lets exceptions through.
    void writeTextures(OglUtils::OglContextData& context, const RenderDescList& descList,
        const RenderResultList& resultList, const ExportMapsDesc& mapsDesc, MapsExportJob::Results& outcome);
    // Ends the job: the first call only stores the results and emits `exportEnded`.
    void finish(const MapsExportJob::Results& outcome);
    void finish(int status, const QMap<QString, QString>& files = {});
    void reportStep(const QString& message);
    QMap<QString, QString> expectedFiles() const;
    // The file a map of that name is written to.
    QString plannedFile(const QString& mapName, const ExportConfig& effective) const;
    // Whether the source of {map uid, map id} can be produced.
    bool isChannelAvailable(uint64_t mapUid, const MapID& mapId) const;
    // The render descriptions of the required inputs, sorted, each once.
    RenderDescList renderDescriptions() const;
    bool isCanceled() const { return cancel.load(); }
    MapsExportJob::Results currentResults() const;

    MapsExportJob* owner = nullptr;
    View2DRenderDelegate* view2DDelegate = nullptr;
    std::atomic<bool> cancel { false };
    ExportMapsDesc maps;
    Object material;
    Object stack;
    QString outputPath;
    QElapsedTimer timer;
    ExportConfig parameters;
    QSize size; // base-2 logarithms
    QMap<RenderRequestKey, RenderRequest> requiredInputs;
    QSet<QString> warnings;
    bool hasInputs = false;
    std::atomic<bool> ended { false }; // claimed by the first finish
    std::atomic<int> resultStatus { 0 };
    mutable QMutex resultLock; // guards resultFiles and resultNotWritten
    QMap<QString, QString> resultFiles;
    QMap<QString, QString> resultNotWritten;
    int totalSteps = 0;
    int doneSteps = 0;
};

} // namespace Qvx
