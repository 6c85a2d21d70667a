#pragma once

// Previews every resource of a kind with one fixed picture (shader resources: "shader.png"), scaled into the
// preview size with its aspect kept. Its hash is the picture's cache key, so such previews are computed once;
// the cache version follows the picture's pixels, so stored previews are found again only while the picture is
// unchanged. Immutable after construction; any thread.
#include "previews/src/ResourcePreviewsEngine.h"

#include <QImage>
#include <QString>
#include <cstdint>

namespace Qvx {

class StaticPreview : public ResourcePreviewsEngine
{
public:
    explicit StaticPreview(const QImage& picture);
    // The picture at `path` ("style:previewengines/images/shader.png" and "style:/…" alike).
    explicit StaticPreview(const QString& path);

    uint64_t stateHash(AbstractResource* resource) override;
    IPreviewsComputation* createComputation(AbstractResource* resource, const PreviewComputationHints& hints) override;

    // The SHA-1 of the picture's pixel bytes folded as a version, modulo 2147483647.
    int32_t cacheVersion() const { return cacheVersion_; }
    const QImage& picture() const { return picture_; }

private:
    QImage picture_;
    int32_t cacheVersion_ = 0;
};

} // namespace Qvx
