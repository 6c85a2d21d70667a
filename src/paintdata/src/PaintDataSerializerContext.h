#pragma once

// The decode context that the paint document hands to the paint-data chain when it reads "paint/document.bin",
// and the few resource-model operations that the oldest step needs from it.

#include "data/src/IDataUpdater.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Qvx {

// An image resource created while a project is read, as the decode sees it; the paint document imports it into
// the project afterwards (a Qvx::ResourceImage of the project's resource context).
class PaintDataCreatedResource
{
public:
    PaintDataCreatedResource() = default;
    PaintDataCreatedResource(const PaintDataCreatedResource&) = delete;
    PaintDataCreatedResource& operator=(const PaintDataCreatedResource&) = delete;
    virtual ~PaintDataCreatedResource() = default;

    // The absolute text of the resource's URL (AbstractResource::resourceUrl, then ResourceUrl::toStdString).
    virtual std::string resourceUrlText() const = 0;
    // AbstractResource::metaData.
    virtual QVariant metaData(const QString& key, const QVariant& defaultValue) const = 0;
    // AbstractResource::setUsage.
    virtual void setUsage(quint32 usage) = 0;
};

// The project being read, as the decode sees it: its archive (Qvx::AbstractArchive) and its resource context
// (Qvx::ResourceContext, possibly absent).
class PaintDataProjectAccess
{
public:
    PaintDataProjectAccess() = default;
    PaintDataProjectAccess(const PaintDataProjectAccess&) = delete;
    PaintDataProjectAccess& operator=(const PaintDataProjectAccess&) = delete;
    virtual ~PaintDataProjectAccess() = default;

    // AbstractArchive::exists for an entry path relative to the archive root.
    virtual bool hasEntry(const QString& path) const = 0;
    // Every byte of the entry, read through a read-only ArchiveDevice; none when it cannot be opened.
    virtual std::optional<QByteArray> readEntry(const QString& path) const = 0;
    virtual bool hasResourceContext() const = 0;
    // The image resource that a stored URL names: ResourceUrl(url, context); its version; the location of that
    // version in the context's archive (versionedArchiveUrl, then toArchiveUrl); its relative path as name;
    // ResourceImage::create(name, location, context, version). Null when the resource is not valid or there is
    // no resource context.
    virtual std::unique_ptr<PaintDataCreatedResource> createImageResource(const QUrl& url) = 0;
};

class PaintDataSerializerContext : public DataSerializerUserData
{
public:
    explicit PaintDataSerializerContext(PaintDataProjectAccess* project = nullptr)
        : project(project)
    {
    }

    // Not owned; null reads as a project without archive entries or resources.
    PaintDataProjectAccess* project = nullptr;
    // Made during the decode; the owner imports them after a successful decode and drops them otherwise.
    std::vector<std::unique_ptr<PaintDataCreatedResource>> createdResources;
};

// The image resource that the project's former "paint/normal.link" entry names, created, given usage 16 and
// moved to the end of the context's createdResources; null without context, entry, resource context or a valid
// resource. An entry that exists but cannot be opened counts as no link.
PaintDataCreatedResource* loadNormalMapLink(PaintDataSerializerContext* context);

} // namespace Qvx
