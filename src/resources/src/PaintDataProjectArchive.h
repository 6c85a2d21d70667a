#pragma once

#include "paintdata/src/PaintDataSerializerContext.h"
#include "resources/src/Owner.h"

namespace Qvx {

class AbstractArchive;
class ResourceContext;
class ResourceImage;

// An image resource made while paint data is read, held by its owner until the document imports it.
class PaintDataImageResource : public PaintDataCreatedResource
{
public:
    explicit PaintDataImageResource(Owner<ResourceImage> image);
    ~PaintDataImageResource() override;

    std::string resourceUrlText() const override;
    QVariant metaData(const QString& key, const QVariant& defaultValue) const override;
    void setUsage(quint32 usage) override;

    ResourceImage* image() const;
    // Hands the resource over; this object then stands for nothing.
    Owner<ResourceImage> takeImage();

private:
    Owner<ResourceImage> image_;
};

// The project being read, as the paint-data decode sees it: entries of its archive and image resources of its
// resource context. Neither is owned. Used by the thread that reads the project.
class PaintDataProjectArchive : public PaintDataProjectAccess
{
public:
    PaintDataProjectArchive(const AbstractArchive* archive, ResourceContext* context);

    bool hasEntry(const QString& path) const override;
    std::optional<QByteArray> readEntry(const QString& path) const override;
    bool hasResourceContext() const override;
    std::unique_ptr<PaintDataCreatedResource> createImageResource(const QUrl& url) override;

private:
    const AbstractArchive* archive_;
    ResourceContext* context_;
};

} // namespace Qvx
