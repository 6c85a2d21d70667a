#pragma once

// The previews of image resources and of the bitmap sources of documents: the image itself, fitted into the
// preview size with its aspect kept, or the invalid-image picture over the checkerboard when there is none.
// An image nothing has loaded yet is loaded at the preview size. No state; the hash and the computation's
// making run on the requesting (main) thread, the computation on the "Preview Thread". The computation holds
// the image weakly and locks it for the read, so an image released meanwhile gives the invalid-image picture.
#include "previews/src/MixedPreviewsEngine.h"

#include <QSize>

namespace Qvx::PreviewEngines {

class ResImage : public MixedPreviewsEngine
{
public:
    // Objects: the content hash of a DataSourceBitmap (any change of its members changes it).
    uint64_t stateHash(const Object& object) override;
    // A computation over the resource the source's "bitmap" names (found or not). Typed-access failures reach
    // the caller.
    IPreviewsComputation* createComputation(const Object& object, const PreviewComputationHints& hints) override;

    // Resources: the version hash.
    uint64_t stateHash(AbstractResource* resource) override;
    // Null unless the resource is an image.
    IPreviewsComputation* createComputation(AbstractResource* resource, const PreviewComputationHints& hints) override;

    // The size an image of `size` takes in a box: its aspect kept, in integers.
    static QSize fitted(const QSize& size, const QSize& box);
};

} // namespace Qvx::PreviewEngines
