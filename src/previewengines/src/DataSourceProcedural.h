#pragma once

// The previews of procedural materials: "DataSourceProcedural" objects (a source made from a graph with its
// tweaks and image inputs) and the shelf's packages and graphs. A material or generator graph is shown as a lit
// preview sphere painted with it (materials on the rounded sphere, the rest on the edged one), with one entry per
// channel; every other image output is rendered flat, under its lower-cased usage name ("basecolor", "normal",
// "unknown" without usage). The main thumbnail of any other graph is the output of the lowest usage code. An
// alpha output, when the source names one, masks every image.
//
// Threads: hashes and computations are asked for on the main thread, where the renderers are made once (under
// the engine's mutex); the computations run on the preview thread, rendering outputs one at a time on the
// global thread pool with the graph read-locked. Destroy the engine on a thread with a GL context.
#include "previews/src/MixedPreviewsEngine.h"

#include <QByteArray>
#include <QImage>
#include <QMap>
#include <QSize>
#include <QString>
#include <memory>

namespace Qvx {

class IDataPreview;
class MaterialRenderer;

namespace PreviewEngines {

class DataSourceProcedural : public MixedPreviewsEngine
{
public:
    DataSourceProcedural();
    ~DataSourceProcedural() override;

    // The source hashed without its uids.
    uint64_t stateHash(const Object& object) override;
    // The version hash of the resource's version bytes followed by "1".
    uint64_t stateHash(AbstractResource* resource) override;
    // A computation over a deep copy of the source; null without the previews' service.
    IPreviewsComputation* createComputation(const Object& object, const PreviewComputationHints& hints) override;
    // A package (its first graph, alpha "Opacity") or a graph; null for any other resource.
    IPreviewsComputation* createComputation(AbstractResource* resource, const PreviewComputationHints& hints) override;

    // A material renderer of the preview shape (IDataPreview::PreviewShape...): the service's environment,
    // shader and mesh with its baked maps.
    static std::unique_ptr<MaterialRenderer> createPreviewRenderer(IDataPreview& preview, int shape);

    // The single red "__DEFAULT_PREVIEW__" of a preview that has nothing to show, made once at the first size
    // asked for.
    static QMap<QString, QImage> fallbackPreviews(const QSize& size);

    // Every pixel white, its alpha the source's alpha times its mean grey.
    static QImage greyToAlphaMask(const QImage& image);

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace PreviewEngines
} // namespace Qvx
