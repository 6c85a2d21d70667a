#pragma once

#include <QMetaType>
#include <QSize>

namespace Qvx {

// At which size and quality previews are computed. Default-constructed hints are invalid (they exist for the
// meta type "PreviewComputationHints"). Values; any thread.
struct PreviewComputationHints
{
    // The size of the finished previews; larger images are scaled down into it.
    QSize size { -1, -1 };
    // Anti-aliasing samples.
    int samples = -1;
    // Non-zero: render multisampled at `size`; zero: render at renderSize and reduce afterwards.
    int multisample = 1;

    PreviewComputationHints() = default;
    PreviewComputationHints(const QSize& size_, int samples_, int multisample_)
        : size(size_)
        , samples(samples_)
        , multisample(multisample_)
    {
    }

    bool isValid() const { return !size.isEmpty() && samples > 0; }
    // `size` times max(1, floor(log2(samples))); defined for valid hints.
    QSize renderSize() const;
    // ceil(log2) of each side of renderSize: 1024 gives 10, 1000 gives 10, 1 gives 0.
    QSize renderLevels() const;
};

bool operator==(const PreviewComputationHints& a, const PreviewComputationHints& b);

} // namespace Qvx

Q_DECLARE_METATYPE(Qvx::PreviewComputationHints)
