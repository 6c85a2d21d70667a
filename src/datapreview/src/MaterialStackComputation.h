#pragma once

// Turns a preview document into preview images: the preview paint engine renders every channel of the preview
// stack, the channels are bound to a preview renderer, its scene is drawn offscreen and read back with the
// channels. "__DEFAULT_PREVIEW__" holds the picture, and each channel read back its lower-cased identifier
// ("basecolor", "ambientocclusion", ...) at the supersampled size.
//
// `compute` runs on a thread with a current GL context (the preview thread), never on the engine's own thread,
// and blocks until the engine is idle. The renderer and the engine must outlive the computation and are used by
// one computation at a time.
#include "data/src/Object.h"
#include "previews/src/IPreviewsComputation.h"

#include <memory>

namespace Qvx {

class DataContext;
class IEngineFrontEnd;
class IPreviewRenderer;

class MaterialStackComputation : public IPreviewsComputation
{
public:
    MaterialStackComputation(std::shared_ptr<DataContext> document, const Object& stack, IPreviewRenderer* renderer,
        IEngineFrontEnd* engine);
    ~MaterialStackComputation() override;

    // A data error while the document renders logs one line on "StackComputation" and keeps what was stored
    // before it: at least the checkerboard placeholder under "__DEFAULT_PREVIEW__".
    QMap<QString, QImage> compute(const PreviewComputationHints& hints) override;
    // The renderer's version.
    int32_t cacheVersion() const;
    int cacheVariant() override { return cacheVersion(); }

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
