/*
 * Gives the paint-data decode access to one project: raw bytes of archive entries, and new image
 * resources built from the version data that a resource URL leads to. createImageResource wraps
 * the image in a holder, through which its URL and metadata are read and its usage is set until
 * takeImage moves it out. The archive and context pointers are kept as given, so both must outlive
 * the accessor.
 */
#include "resources/src/PaintDataProjectArchive.h"

#include "archive/src/AbstractArchive.h"
#include "archive/src/ArchiveDevice.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceImage.h"
#include "resources/src/ResourceUrl.h"

namespace Qvx {

PaintDataImageResource::PaintDataImageResource(Owner<ResourceImage> image)
    : image_(std::move(image))
{
}

PaintDataImageResource::~PaintDataImageResource() = default;

std::string PaintDataImageResource::resourceUrlText() const
{
    // The pointer is empty after takeImage, so the URL, metadata and usage calls test it first.
    return image_ ? image_->resourceUrl().toStdString() : std::string();
}

QVariant PaintDataImageResource::metaData(const QString& key, const QVariant& defaultValue) const
{
    return image_
        ? image_->metaData(ResourceMetaData::Key::described(key, ResourceMetaData::Key::Versioned, -1), defaultValue)
        : defaultValue;
}

void PaintDataImageResource::setUsage(quint32 usage)
{
    if (image_)
        image_->setUsage(AbstractResource::Usages(static_cast<int>(usage)));
}

ResourceImage* PaintDataImageResource::image() const
{
    return image_.get();
}

Owner<ResourceImage> PaintDataImageResource::takeImage()
{
    return std::move(image_);
}

PaintDataProjectArchive::PaintDataProjectArchive(const AbstractArchive* archive, ResourceContext* context)
    : archive_(archive)
    , context_(context)
{
}

bool PaintDataProjectArchive::hasEntry(const QString& path) const
{
    return archive_ && archive_->exists(QUrl(path));
}

std::optional<QByteArray> PaintDataProjectArchive::readEntry(const QString& path) const
{
    if (!archive_)
        return std::nullopt;
    ArchiveDevice device(archive_, QUrl(path), QIODevice::ReadOnly);
    // nullopt means the entry could not be opened; an entry that opens but holds nothing gives an
    // empty array instead.
    if (!device.isOpen())
        return std::nullopt;
    return device.device()->readAll();
}

bool PaintDataProjectArchive::hasResourceContext() const
{
    return context_ != nullptr;
}

std::unique_ptr<PaintDataCreatedResource> PaintDataProjectArchive::createImageResource(const QUrl& url)
{
    if (!context_)
        return nullptr;
    const ResourceUrl resourceUrl(url, context_);
    if (!resourceUrl.isValid())
        return nullptr;
    // The image keeps the name and version of the requested URL, while its bytes come from the
    // version data in the context's archive.
    const ResourceUrl location = resourceUrl.versionDataUrl(context_->archive());
    Owner<ResourceImage> image
        = ResourceImage::create(resourceUrl.relativePath(), location.toArchiveUrl(), context_, resourceUrl.version());
    if (!image)
        return nullptr;
    return std::make_unique<PaintDataImageResource>(std::move(image));
}

} // namespace Qvx
