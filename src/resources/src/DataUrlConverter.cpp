/*
 * Rewrites stored resource URL texts and handles what they refer to on the way. A text is first
 * sought in the cache, then parsed against the source context, looked up when an archive or
 * collector is set, recorded, copied into the archive and finally printed in the form the mode
 * selects. When the lookup finds nothing, a similar resource is saved instead, and failing that
 * the raw version data is copied between archives. Source, archive and collector must be set
 * before converting, since a cached answer is not recomputed.
 */
#include "resources/src/DataUrlConverter.h"

#include "archive/src/AbstractArchive.h"
#include "archive/src/ArchiveDevice.h"
#include "data/src/DataContext.h"
#include "data/src/Object.h"
#include "log/src/LogManager.h"
#include "resources/src/AbstractResource.h"
#include "resources/src/ArchiveUrl.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceErrors.h"
#include "resources/src/ResourceList.h"
#include "resources/src/ResourceSaveOptions.h"
#include "resources/src/ResourceUrl.h"
#include "resources/src/ResourcesManager.h"

#include <QDebug>
#include <QSaveFile>

namespace Qvx {

namespace {

const QString kChannel = QStringLiteral("Data url converter");

// Matches on path and version, leaving out the URL's own context, and takes the first hit. Null
// means no registry or no match.
AbstractResource* findSimilar(const ResourceUrl& url)
{
    const ResourcesManager_* registry = ResourcesManager_::instance();
    if (!registry)
        return nullptr;
    const QList<AbstractResource*> found
        = registry->findResources(nullptr, url.relativePath(), url.version(), ResourcesManager_::SkipUnnamed);
    return found.isEmpty() ? nullptr : found.first();
}

} // namespace

DataUrlConverter::DataUrlConverter(int mode)
    : mode_(mode)
{
}

void DataUrlConverter::setSourceContext(DataContext* context)
{
    // The cast is unchecked, so the user data must be null or point to a ResourceContext.
    source_ = context ? static_cast<ResourceContext*>(context->userData()) : nullptr;
}

void DataUrlConverter::setSourceContext(const Object& data)
{
    setSourceContext(data.isValid() ? data.context() : nullptr);
}

QString DataUrlConverter::convert(const QString& text)
{
    return QString::fromStdString(convert(text.toStdString()));
}

std::string DataUrlConverter::convert(const std::string& text)
{
    // The key is the text alone, so a hit also skips collecting and archiving, which the first
    // conversion already did.
    const auto cached = cache_.find(text);
    if (cached != cache_.end())
        return cached->second;
    std::string converted = convertUncached(text);
    cache_.emplace(text, converted);
    return converted;
}

std::string DataUrlConverter::convertUncached(const std::string& text)
{
    if (text.empty())
        return text;
    ++conversions_;
    const ResourceUrl url = ResourceUrl::fromString(QString::fromStdString(text), source_);
    // An alias is returned as written, before any lookup, so it is neither collected nor archived.
    if (url.isAlias())
        return text;
    if (archive_ || collector_) {
        AbstractResource* found = findResourceByUrl(url, 1);
        if (found && collector_)
            collector_->add(found, mode_ == ABSOLUTE_URLS || mode_ == RELATIVE_URLS ? 1 : 0);
        if (archive_) {
            if (!found) {
                QString line;
                QDebug(&line) << "Resource" << url.absolute() << " can't be found, trying to find a similar one";
                logWarning(kChannel, line.trimmed()); // QDebug ends with its item separator
                // This result only feeds the archive copy: the collector step has already run, and
                // the returned text is still built from the original URL.
                found = findSimilar(url);
            }
            if (!found) {
                if (!copyVersionData(url, archive_)) {
                    logError(kChannel,
                        QStringLiteral("Can't save version data for resource ") + QString::fromStdString(text));
                    throw save_resource_error("fail to save resource version data");
                }
            } else {
                found->saveCopyToArchive(archive_, ResourceSaveOptions());
            }
        }
    }
    switch (mode_) {
    case ABSOLUTE_URLS:
        return url.toStdString();
    case RELATIVE_URLS:
        return url.toContextRelativeString(source_);
    case REBASED_ABSOLUTE_URLS:
    // Only the context part is replaced; path and version stay. A resource of context A, converted
    // with a source whose full name is B, comes out as the same path and version under B.
    case REBASED_RELATIVE_URLS: {
        const QString authority = source_ ? source_->fullName() : QString();
        const ResourceUrl rebased = ResourceUrl::fromParts(authority, url.relativePath(), url.version());
        return mode_ == REBASED_ABSOLUTE_URLS ? rebased.toStdString() : rebased.toContextRelativeString(source_);
    }
    default:
        // Other modes give an empty text, but collecting and archiving above have still taken
        // place.
        return std::string();
    }
}

bool DataUrlConverter::copyVersionData(const ResourceUrl& url, AbstractArchive* target)
{
    // A version names content, never a place: one that could step out of "resources/" is refused.
    if (!target || !url.hasPlainVersion())
        return false;
    // Passing the target as the preferred archive makes an entry it already holds win, so the
    // check below can report success without opening or rewriting it.
    const ArchiveUrl source(url, target);
    if (!source.isValid())
        return false;
    if (source.archive == target)
        return true;
    const QUrl entry = source.url;
    ArchiveDevice in(source.archive, entry, QIODevice::ReadOnly);
    if (!in.isOpen())
        return false;
    ArchiveDevice out(target, entry, QIODevice::WriteOnly | QIODevice::Truncate);
    if (!out.isOpen())
        return false;
    const QByteArray bytes = in.device()->readAll();
    const qint64 written = out.device()->write(bytes);
    in.close();
    // A failed write returns -1, so this one comparison catches both errors and short writes.
    if (written != bytes.size()) {
        // Discard the partial entry: later saves take an existing entry as complete.
        if (auto* staged = qobject_cast<QSaveFile*>(out.device()))
            staged->cancelWriting();
        out.close();
        return false;
    }
    // The entry counts as stored only once closing succeeds, so the meta data waits for that
    // result.
    if (!out.close())
        return false;
    // The side file follows the content, so a failed copy leaves neither behind.
    const QVariantMap metaData = source.archive->readMetaData(entry);
    if (!metaData.isEmpty())
        target->writeMetaData(entry, metaData);
    return true;
}

} // namespace Qvx
