#pragma once

#include <QImage>
#include <QMap>
#include <QString>

namespace Qvx {

struct PreviewComputationHints;

// One preview computation: created on the main thread by an engine, run once on the "Preview Thread"
// (with that thread's own OpenGL context), then deleted on the main thread. The hand-over is guarded by
// the computation cache's ready flag, so a computation needs no lock of its own.
class IPreviewsComputation
{
public:
    IPreviewsComputation() = default;
    IPreviewsComputation(const IPreviewsComputation&) = delete;
    IPreviewsComputation& operator=(const IPreviewsComputation&) = delete;
    virtual ~IPreviewsComputation() = default;

    // One image per preview name, "__DEFAULT_PREVIEW__" the thumbnail; images may exceed the hints size (they
    // are reduced afterwards). An empty map leaves the loading icon in place.
    virtual QMap<QString, QImage> compute(const PreviewComputationHints& hints) = 0;
    // The rendering configuration the images depend on; stored resource previews are keyed by it.
    virtual int cacheVariant() { return -1; }
};

} // namespace Qvx
