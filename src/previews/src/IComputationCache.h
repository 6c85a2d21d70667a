#pragma once

// Everything known about one previewed target: its engine, the computation in flight, the images the
// Preview Thread wrote and the icons made from them, and the state hash they were made for.
//
// Threads: made, prepared, collected and deleted on the main thread; `compute` (and `canCompute`) run on the
// "Preview Thread". The hand-over relies on the atomic ready flag alone: the Preview Thread writes the
// results and the failure mark, then sets ready; the main thread touches them only once ready is set.

#include "previews/src/IPreviewsComputation.h"
#include "previews/src/PreviewComputationHints.h"
#include "previews/src/PreviewsKey.h"

#include <QImage>
#include <QMap>
#include <atomic>
#include <cstdint>
#include <memory>

namespace Qvx {

class IComputationCache
{
public:
    using Results = QMap<QString, QImage>;

    IComputationCache() = default;
    IComputationCache(const IComputationCache&) = delete;
    IComputationCache& operator=(const IComputationCache&) = delete;
    virtual ~IComputationCache();

    // The target still exists (main thread).
    virtual bool isValid() = 0;
    virtual IPreviewsComputation* createComputation(const PreviewComputationHints& hints) = 0;
    virtual uint64_t stateHash() = 0;
    virtual bool hasEngine() const = 0;
    // Fills `results` on the Preview Thread; false when the computation was skipped. The default waits at the
    // computing gate, then computes and scales down.
    virtual bool compute(Results& results, const PreviewComputationHints& hints, IPreviewsComputation* computation);
    // Whether the Preview Thread may still compute (the target exists, as far as that thread can tell).
    virtual bool canCompute() = 0;

    enum class Preparation
    {
        Started, // a computation was created and must be queued
        UpToDate, // idle, nothing to compute (or not computable now)
        Failed, // the engine gave no computation, or threw
    };
    // Main thread: collects, then starts a computation when the entry is idle, has an engine and a target,
    // and its previews are missing or made for another state.
    Preparation prepareComputation(const PreviewComputationHints& hints);
    bool prepare(const PreviewComputationHints& hints) { return prepareComputation(hints) == Preparation::Started; }
    // Main thread: when a successful computation has finished, its images become the previews.
    void update();
    // Main thread: a finished computation that was skipped is dropped; the entry is idle again.
    void discardFailed();
    bool isOutdated();

    // Preview Thread: runs the held computation and hands the entry back (ready). Exceptions are logged and
    // count as a skipped computation.
    void run(const PreviewComputationHints& hints);

    bool isReady() const { return ready_.load(std::memory_order_acquire); }
    // Set by the Preview Thread when its computation was skipped; read once ready.
    bool hasFailed() const { return failed_; }
    bool isBusy() const { return computation_ != nullptr; }
    const Previews& previews() const { return previews_; }
    uint64_t previewsHash() const { return previewsHash_; }

    // Every image wider or taller than `size` is scaled into it, keeping its aspect ratio.
    static void scaleDown(Results& results, const QSize& size);
    // One icon per image; images sharing a cache key share an icon. The images are handed over, so that an image
    // no one else holds is converted in place instead of copied.
    static Previews iconsFrom(Results&& results);

private:
    uint64_t stamp_ = 0;
    std::unique_ptr<IPreviewsComputation> computation_;
    Results results_;
    std::atomic<bool> ready_ { true };
    bool failed_ = false;
    uint64_t previewsHash_ = 0;
    Previews previews_;
};

} // namespace Qvx

Q_DECLARE_METATYPE(Qvx::IComputationCache*)
