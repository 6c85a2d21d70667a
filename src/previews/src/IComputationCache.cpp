/*
 * Carries one previewed target through a repeating cycle. `prepareComputation` compares state
 * hashes, stores a new computation and clears the ready flag; `run` computes and sets the flag
 * again; `update` turns the images into icons and adopts the stamped hash. After `Started` the
 * entry must reach `run`, as nothing else makes it ready again. A failed run leaves the earlier
 * icons and their hash in place, so a later preparation tries once more.
 */
#include "previews/src/IComputationCache.h"

#include "data/src/DataException.h"
#include "log/src/LogManager.h"
#include "previews/src/PreviewsComputingGate.h"

#include <exception>
#include <utility>

namespace Qvx {

namespace {
const QString kChannel = QStringLiteral("Resources Manager");

// Turns a DataException or std::exception into a logged line and false; anything else passes
// through. What `work` assigned before throwing stays assigned.
template <typename Work> bool guarded(const char* what, Work&& work)
{
    try {
        work();
        return true;
    } catch (const DataException& error) {
        logDebugError(kChannel).noquote() << what << QString::fromUtf8(error.what());
    } catch (const std::exception& error) {
        logDebugError(kChannel).noquote() << what << QString::fromUtf8(error.what());
    }
    return false;
}
} // namespace

IComputationCache::~IComputationCache() = default;

bool IComputationCache::compute(
    Results& results, const PreviewComputationHints& hints, IPreviewsComputation* computation)
{
    // Waits before asking canCompute, since the target may vanish while the gate is closed.
    PreviewsComputingGate::instance().waitUntilOpen();
    if (!canCompute())
        return false;
    results = computation->compute(hints);
    scaleDown(results, hints.size);
    return true;
}

IComputationCache::Preparation IComputationCache::prepareComputation(const PreviewComputationHints& hints)
{
    // Collects first, so that images just finished count in the hash comparison below.
    update();
    if (!isReady() || !hasEngine() || !isValid())
        return Preparation::UpToDate;
    uint64_t hash = 0;
    IPreviewsComputation* created = nullptr;
    const bool ok = guarded("Preview preparation failed:", [&] {
        hash = stateHash();
        // The empty check matters because previewsHash_ starts at 0: a first state hash of 0 must
        // still be computed.
        if (hash == previewsHash_ && !previews_.isEmpty())
            return;
        created = createComputation(hints);
    });
    if (!ok)
        return Preparation::Failed;
    // Repeats the test made in the lambda, to tell "nothing needed" from an engine that returned
    // null.
    if (hash == previewsHash_ && !previews_.isEmpty())
        return Preparation::UpToDate;
    if (!created)
        return Preparation::Failed;
    // Held apart from previewsHash_ until the images are collected, so a failed run does not mark
    // the state as done.
    stamp_ = hash;
    computation_.reset(created);
    failed_ = false;
    ready_.exchange(false, std::memory_order_acq_rel);
    return Preparation::Started;
}

void IComputationCache::run(const PreviewComputationHints& hints)
{
    if (isReady())
        return;
    bool computed = false;
    if (computation_ && canCompute())
        guarded("Preview computation failed:", [&] { computed = compute(results_, hints, computation_.get()); });
    failed_ = !computed;
    // Drops images a computation wrote before it threw.
    if (failed_)
        results_.clear();
    // Must stay the last step: from here on the main thread may change or delete the entry.
    ready_.exchange(true, std::memory_order_acq_rel);
}

void IComputationCache::update()
{
    if (!isReady() || !computation_ || failed_)
        return;
    Previews made = iconsFrom(std::exchange(results_, {}));
    computation_.reset();
    previewsHash_ = stamp_;
    previews_ = std::move(made);
}

void IComputationCache::discardFailed()
{
    if (!isReady() || !failed_)
        return;
    computation_.reset();
    results_.clear();
    failed_ = false;
}

bool IComputationCache::isOutdated()
{
    uint64_t hash = previewsHash_;
    // A state that cannot be read counts as unchanged, so it does not trigger another computation.
    if (!guarded("Preview state failed:", [&] { hash = stateHash(); }))
        return false;
    return hash != previewsHash_;
}

void IComputationCache::scaleDown(Results& results, const QSize& size)
{
    if (size.isEmpty())
        return;
    for (auto it = results.begin(); it != results.end(); ++it) {
        const QImage& image = it.value();
        // With a size of 128 x 128, a 512 x 256 image becomes 128 x 64; smaller images are not
        // enlarged.
        if (image.width() > size.width() || image.height() > size.height())
            it.value() = image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
}

Previews IComputationCache::iconsFrom(Results&& results)
{
    Previews previews;
    QMap<qint64, QIcon> made;
    for (auto it = results.begin(); it != results.end(); ++it) {
        // Read before the image is moved away below. Names sharing one image find the icon already
        // made.
        const qint64 key = it.value().cacheKey();
        auto found = made.constFind(key);
        if (found == made.constEnd())
            found = made.insert(key, QIcon(QPixmap::fromImage(std::move(it.value()))));
        previews.insert(it.key(), found.value());
    }
    results.clear();
    return previews;
}

} // namespace Qvx
