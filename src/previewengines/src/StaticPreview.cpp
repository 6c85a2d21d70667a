/*
 * Answers each request with the one picture given at construction, whatever the resource. The
 * constructor fingerprints the pixels once, and every computation gets its own QImage and that
 * number, so it never reaches back into the engine.
 */
#include "previewengines/src/StaticPreview.h"

#include "datapreview/src/VersionHash.h"
#include "datautils/src/PreviewsUtils.h"
#include "previews/src/IPreviewsComputation.h"
#include "previews/src/PreviewComputationHints.h"

#include <QCryptographicHash>

namespace Qvx {

namespace {

class StaticComputation : public IPreviewsComputation
{
public:
    StaticComputation(QImage picture, int32_t cacheVersion)
        : picture_(std::move(picture))
        , cacheVersion_(cacheVersion)
    {
    }

    QMap<QString, QImage> compute(const PreviewComputationHints& hints) override
    {
        // The size comes from the hints passed here, not from those given at creation; a 300 by
        // 150 picture in a 128 by 128 preview becomes 128 by 64.
        return { { kDefaultPreviewKey, picture_.scaled(hints.size, Qt::KeepAspectRatio, Qt::SmoothTransformation) } };
    }
    int cacheVariant() override { return cacheVersion_; }

private:
    QImage picture_;
    int32_t cacheVersion_;
};

} // namespace

StaticPreview::StaticPreview(const QImage& picture)
    : picture_(picture)
{
    const QByteArray pixels(reinterpret_cast<const char*>(picture_.constBits()), int(picture_.sizeInBytes()));
    const uint64_t folded = versionHash(QCryptographicHash::hash(pixels, QCryptographicHash::Sha1));
    // The remainder is at most 2147483646, so the cast to a signed 32-bit value can never turn
    // negative.
    cacheVersion_ = int32_t(folded % 2147483647ull);
}

StaticPreview::StaticPreview(const QString& path)
    : StaticPreview(QImage(path))
{
}

uint64_t StaticPreview::stateHash(AbstractResource*)
{
    return uint64_t(picture_.cacheKey());
}

IPreviewsComputation* StaticPreview::createComputation(AbstractResource*, const PreviewComputationHints&)
{
    return new StaticComputation(picture_, cacheVersion_);
}

} // namespace Qvx
