#include "previews/src/PreviewsProcessor.h"

namespace Qvx {

PreviewsProcessor::PreviewsProcessor(QObject* manager)
    : manager_(manager)
{
}

PreviewsProcessor::~PreviewsProcessor() = default;

void PreviewsProcessor::computePreviews(
    Qvx::PreviewsKey key, Qvx::IComputationCache* cache, Qvx::PreviewComputationHints hints)
{
    // The manager lives on the main thread and outlives this slot's reports: it drains the processor's
    // queue before it goes.
    QObject* manager = manager_;
    const bool resource = key.type == PreviewsKey::ResourceTarget;
    if (resource)
        QMetaObject::invokeMethod(manager, "thumbnailShelfComputation", Qt::QueuedConnection);
    cache->run(hints);
    QMetaObject::invokeMethod(manager, "previewsComputed", Qt::QueuedConnection, Q_ARG(Qvx::PreviewsKey, key),
        Q_ARG(Qvx::IComputationCache*, cache));
}

} // namespace Qvx
