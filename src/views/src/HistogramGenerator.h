#pragma once

#include "data/src/Object.h"
#include "views/src/HistogramDataForSource.h"

#include <QObject>
#include <memory>

namespace Qvx {

// Computes histograms of one document channel as some Object renders it: asks the render service for the
// channel's texture, counts it on the GPU (256 bins over 0 .. 1, or for a floating-point channel 1024 bins over
// the texture's own colour range) and publishes the result with histogramGenerated. It works only when asked
// (`generate`) and only when something changed: a new source, channel or mode, or a notice that the rendered
// image went out of date (`inputImageDirty`, which a visible owner answers with `generate`). At most one request
// is in flight; any number of changes during it cost one more request after it.
//
// GUI thread only. The render service delivers on the GUI thread, where the counting runs on that thread's GL
// context (an OpenGL manager must exist). A request still in flight when the generator goes completes into
// nothing.
class HistogramGenerator : public QObject
{
    Q_OBJECT

public:
    // No parent: usually a member of the view that shows the histogram.
    HistogramGenerator();
    ~HistogramGenerator() override;

    // Dirties the generator only when the source (by handle identity), the channel type or the mode differs. A
    // request in flight for the previous source is forgotten: its completion is ignored.
    void setSource(const Object& source, int channelType, int renderMode);
    // Sends one render request when dirty, not busy and the source is valid; otherwise nothing.
    void generate();

    bool isBusy() const;
    bool isDirty() const;

signals:
    void histogramGenerated(Qvx::HistogramDataForSource histogram);
    void inputImageDirty();

public slots:
    // The rendered image changed: dirty, and tells the owner.
    void renderResultDirty();
    // The render service asks every holder to release its results; a request in flight will not complete.
    void resetRenderResult();

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
