#pragma once

#include "previews/src/IComputationCache.h"
#include "previews/src/PreviewComputationHints.h"
#include "previews/src/PreviewsKey.h"

#include <QObject>

namespace Qvx {

// Runs queued preview computations, one at a time in queue order, on the thread it lives on (the "Preview
// Thread" at start-up) and reports each back to its manager by queued calls: for a resource the
// computation's start, then, for every computation, its completion (a skipped one too).
class PreviewsProcessor : public QObject
{
    Q_OBJECT

public:
    // `manager` receives the reports through its slots "thumbnailShelfComputation" and "previewsComputed".
    explicit PreviewsProcessor(QObject* manager);
    ~PreviewsProcessor() override;

public slots:
    void computePreviews(Qvx::PreviewsKey key, Qvx::IComputationCache* cache, Qvx::PreviewComputationHints hints);

private:
    QObject* manager_;
};

} // namespace Qvx
