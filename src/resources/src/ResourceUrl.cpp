/*
 * Pairs a QUrl with an optional context and converts between the forms a resource address can
 * take. An absolute URL stands by itself, while a relative one gets its authority and its archive
 * from the context. `absolute` and `toContextRelative` convert between these two forms, and
 * `toArchiveUrl` gives the address used for storage. Queries about the stored file first pick the
 * archive and then pass it that storage address; without an archive they answer false or empty.
 */
#include "resources/src/ResourceUrl.h"

#include "archive/src/AbstractArchive.h"
#include "log/src/LogManager.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceLogChannels.h"

#include <QUrlQuery>
#include <cstring>

namespace Qvx {

namespace {
const QString kScheme = QStringLiteral("resource");
const QString kAliasScheme = QStringLiteral("resourcealias");
const QString kVersionItem = QStringLiteral("version");
const QString& kChannel = ResourceLogChannels::kUrlHelpers;

QString decodedPath(const QUrl& url)
{
    return url.path(QUrl::FullyDecoded);
}

bool isAbsoluteUrl(const QUrl& url)
{
    return !url.isRelative();
}
} // namespace

ResourceUrl::ResourceUrl(const QUrl& url, ResourceContext* context)
    : url_(url)
    , context_(context)
{
}

ResourceUrl::ResourceUrl(const QString& text, ResourceContext* context)
    : url_(text, QUrl::TolerantMode)
    , context_(context)
{
}

// With a context, "wood/oak" becomes "/wood/oak", because QUrl treats a URL with an authority and
// a path without a leading slash as invalid, and `absolute` adds an authority later. The path is
// put back in encoded form so that escapes such as "%2F" survive.
ResourceUrl ResourceUrl::fromString(const QString& text, ResourceContext* context)
{
    ResourceUrl result(text, context);
    if (context) {
        const QString path = decodedPath(result.url_);
        if (!path.isEmpty() && !path.startsWith(QLatin1Char('/')))
            result.url_.setPath(QLatin1Char('/') + result.url_.path(QUrl::FullyEncoded), QUrl::TolerantMode);
    }
    return result;
}

ResourceUrl ResourceUrl::fromParts(const QString& authority, const QString& path, const QByteArray& version)
{
    QUrl url;
    url.setScheme(kScheme);
    url.setAuthority(authority);
    url.setPath(path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path);
    if (!version.isEmpty()) {
        QUrlQuery query;
        query.addQueryItem(kVersionItem, QString::fromLatin1(version));
        url.setQuery(query);
    }
    return ResourceUrl(url, nullptr);
}

bool ResourceUrl::isNull() const
{
    return url_.isEmpty() && !context_;
}

bool ResourceUrl::isAlias() const
{
    return url_.scheme() == kAliasScheme;
}

bool ResourceUrl::isValid() const
{
    if (!url_.isValid())
        return false;
    const QString path = decodedPath(url_);
    if (path.isEmpty() || path == QLatin1String("/"))
        return false;
    if (context_ || isAlias())
        return true;
    return url_.scheme() == kScheme && !url_.authority().isEmpty();
}

// Logs an error whenever it returns false, so it suits places where a failure matters;
// `resolvesQuietly` makes the same test without logging, and the two must stay in step.
bool ResourceUrl::isResolvable() const
{
    if (url_.isValid() && (isAbsoluteUrl(url_) || (context_ && context_->archive())))
        return true;
    logError(kChannel, QStringLiteral("Invalid File URL: ") + url_.toString());
    if (context_) {
        logError(kChannel, QStringLiteral("context: ") + context_->fullName());
        if (AbstractArchive* archive = context_->archive())
            logError(kChannel, QStringLiteral("archive: ") + archive->url().toString());
    }
    return false;
}

bool ResourceUrl::exists() const
{
    const AbstractArchive* store = archive();
    return store && store->exists(toArchiveUrl());
}

bool ResourceUrl::isWritable() const
{
    const AbstractArchive* store = archive();
    return store && store->isWritableWithMetaData(toArchiveUrl());
}

bool ResourceUrl::hasMetaData() const
{
    const AbstractArchive* store = archive();
    return store && store->hasMetaData(toArchiveUrl());
}

QUrl ResourceUrl::absolute() const
{
    if (isAbsoluteUrl(url_))
        return url_;
    QUrl result;
    result.setScheme(kScheme);
    result.setAuthority(context_ ? context_->fullName() : QString());
    result.setPath(url_.path(QUrl::FullyEncoded), QUrl::TolerantMode);
    if (url_.hasQuery())
        result.setQuery(url_.query(QUrl::FullyEncoded), QUrl::TolerantMode);
    return result;
}

std::string ResourceUrl::toStdString() const
{
    return absolute().toString().toStdString();
}

QString ResourceUrl::authority() const
{
    if (isAbsoluteUrl(url_))
        return url_.authority();
    return context_ ? context_->fullName() : QString();
}

// Decoded, and with at most one leading slash removed.
QString ResourceUrl::relativePath() const
{
    QString path = decodedPath(url_);
    if (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    return path;
}

QByteArray ResourceUrl::version() const
{
    return QUrlQuery(url_).queryItemValue(kVersionItem, QUrl::FullyDecoded).toLatin1();
}

AbstractArchive* ResourceUrl::archive() const
{
    if (isAbsoluteUrl(url_)) {
        // An archive mounted at exactly this URL goes before the general lookup.
        if (AbstractArchive* exact = AbstractArchive::mountedArchiveAt(url_))
            return exact;
        return AbstractArchive::archiveForUrl(url_);
    }
    return context_ ? context_->archive() : nullptr;
}

// For a relative URL the context's archive gets the path alone, so the version query does not
// reach the storage address. An absolute URL is returned whole, query included.
QUrl ResourceUrl::toArchiveUrl() const
{
    if (isAbsoluteUrl(url_) || !context_)
        return url_;
    const AbstractArchive* store = context_->archive();
    if (!store)
        return url_;
    QUrl relative;
    relative.setPath(relativePath(), QUrl::DecodedMode);
    return store->absoluteUrl(relative);
}

QUrl ResourceUrl::toContextRelative(const ResourceContext* context) const
{
    if (isAlias() || !context || authority() != context->fullName())
        return absolute();
    QUrl result;
    result.setPath(QLatin1Char('/') + relativePath(), QUrl::DecodedMode);
    if (url_.hasQuery())
        result.setQuery(url_.query(QUrl::FullyEncoded), QUrl::TolerantMode);
    return result;
}

std::string ResourceUrl::toContextRelativeString(const ResourceContext* context) const
{
    return toContextRelative(context).toString().toStdString();
}

// Version "12ab" gives "resources/12ab". The version goes in unchecked; `hasPlainVersion` tells
// whether it is a single path component.
QUrl ResourceUrl::versionDataPath() const
{
    return QUrl(
        QStringLiteral("%1/%2").arg(QStringLiteral("resources"), QString::fromLatin1(version())), QUrl::TolerantMode);
}

// A slash, a backslash, "." or ".." would make the version point to another folder once it is part
// of a path.
bool ResourceUrl::hasPlainVersion() const
{
    const QByteArray v = version();
    return !v.isEmpty() && !v.contains('/') && !v.contains('\\') && v != "." && v != "..";
}

ResourceUrl ResourceUrl::versionDataUrl(const AbstractArchive* archive) const
{
    if (!archive || version().isEmpty())
        return ResourceUrl();
    return ResourceUrl(archive->absoluteUrl(versionDataPath()), nullptr);
}

QVariantMap ResourceUrl::readMetaData() const
{
    const AbstractArchive* store = archive();
    return store ? store->readMetaData(toArchiveUrl()) : QVariantMap();
}

// Does nothing, and reports nothing, when there is no archive.
void ResourceUrl::writeMetaData(const QVariantMap& data) const
{
    if (AbstractArchive* store = archive())
        store->writeMetaData(toArchiveUrl(), data);
}

// Leaves the scheme out and compares decoded paths, so a relative URL in context "shelf" matches
// its absolute form.
bool ResourceUrl::isSameResourceAndVersion(const ResourceUrl& other) const
{
    return version() == other.version() && authority() == other.authority() && relativePath() == other.relativePath();
}

namespace {
// Resolvability without the log lines: comparisons must stay silent.
bool resolvesQuietly(const ResourceUrl& url)
{
    return url.url().isValid() && (!url.url().isRelative() || (url.context() && url.context()->archive()));
}
} // namespace

// Compares storage addresses when both URLs resolve. Two that do not resolve are equal whatever
// their text, and one that resolves never equals one that does not.
bool operator==(const ResourceUrl& a, const ResourceUrl& b)
{
    const bool aResolves = resolvesQuietly(a);
    const bool bResolves = resolvesQuietly(b);
    if (aResolves && bResolves)
        return a.toArchiveUrl() == b.toArchiveUrl();
    return !aResolves && !bResolves;
}

// Sorts by authority, then path, then version, so the versions of one resource stand next to each
// other. Versions compare as text: "10" comes before "9".
bool operator<(const ResourceUrl& a, const ResourceUrl& b)
{
    const QString aAuthority = a.authority();
    const QString bAuthority = b.authority();
    if (aAuthority != bAuthority)
        return aAuthority < bAuthority;
    const QString aPath = a.relativePath();
    const QString bPath = b.relativePath();
    if (aPath != bPath)
        return aPath < bPath;
    // Versions compare as zero-terminated strings, so what follows an embedded zero byte does not count.
    return std::strcmp(a.version().constData(), b.version().constData()) < 0;
}

uint qHash(const ResourceUrl& url, uint seed)
{
    return qHash(url.absolute(), seed);
}

} // namespace Qvx
