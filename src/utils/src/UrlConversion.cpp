#include "utils/src/UrlConversion.h"

#include "log/src/LogChannels.h"
#include "log/src/LogManager.h"

#include <QStringList>

namespace Qvx {

namespace {
const LogChannel& channel()
{
    return LogChannels::urlConversion();
}

QUrl refuse(const QUrl& url, const QString& reason)
{
    logDebugWarning(channel()) << QStringLiteral("AbsoluteToRelative: No Conversion. ") + reason;
    return url;
}

QString mismatch(const char* what, const QUrl& url, const QUrl& reference)
{
    return QStringLiteral("%1 mismatch.(url = %2, reference = %3)")
        .arg(QLatin1String(what), url.toString(), reference.toString());
}

// Windows paths of file URLs carry their drive as "/E:"; a path without ":" has no drive.
QString driveOf(const QString& path)
{
    const int colon = path.indexOf(QLatin1Char(':'));
    return colon < 0 ? path : path.left(colon);
}

QUrl asFolder(QUrl url)
{
    const QString path = url.path(QUrl::FullyDecoded);
    if (!path.endsWith(QLatin1Char('/')))
        url.setPath(path + QLatin1Char('/'), QUrl::DecodedMode);
    return url;
}
} // namespace

QUrl AbsoluteToRelative(const QUrl& url, const QUrl& reference)
{
    if (url.isEmpty())
        return refuse(url, QStringLiteral("The url '%1' is empty!").arg(url.toString()));
    if (reference.isEmpty())
        return refuse(url, QStringLiteral("The reference '%1' is empty!").arg(reference.toString()));
    if (url.isRelative())
        return refuse(url, QStringLiteral("The url '%1' isn't absolute.").arg(url.toString()));
    if (reference.isRelative())
        return refuse(url, QStringLiteral("The reference '%1' isn't absolute.").arg(reference.toString()));
    if (url.scheme() != reference.scheme())
        return refuse(url, mismatch("Scheme", url, reference));
    if (url.authority() != reference.authority())
        return refuse(url, mismatch("Authority", url, reference));

    QString urlPath = url.path(QUrl::FullyDecoded);
    QString referencePath = reference.path(QUrl::FullyDecoded);
    if (reference.isParentOf(url)) {
        const int cut = referencePath.length() + (referencePath.endsWith(QLatin1Char('/')) ? 0 : 1);
        return QUrl(urlPath.mid(cut), QUrl::TolerantMode);
    }

    const bool urlLocal = url.isLocalFile();
    const bool referenceLocal = reference.isLocalFile();
    if (urlLocal != referenceLocal)
        return refuse(url,
            QStringLiteral("One of theurls isn't a local file.(url = %1, reference = %2)")
                .arg(url.toString(), reference.toString()));
    if (urlLocal) {
        const bool urlHasDrive = urlPath.contains(QLatin1Char(':'));
        const bool referenceHasDrive = referencePath.contains(QLatin1Char(':'));
        if (urlHasDrive || referenceHasDrive) {
            if (driveOf(urlPath) != driveOf(referencePath))
                return refuse(url, mismatch("Drive", url, reference));
            urlPath.remove(0, 2);
            referencePath.remove(0, 2);
        }
    }

    const QStringList urlParts = urlPath.split(QLatin1Char('/'));
    const QStringList referenceParts = referencePath.split(QLatin1Char('/'));
    int matched = 0;
    int prefixLength = 0;
    while (
        matched < urlParts.size() && matched < referenceParts.size() && urlParts[matched] == referenceParts[matched]) {
        prefixLength += urlParts[matched].length() + 1;
        ++matched;
    }
    if (matched == urlParts.size())
        prefixLength = urlPath.length();
    QString result;
    for (int i = matched; i < referenceParts.size(); ++i)
        result += QStringLiteral("../");
    result += urlPath.mid(prefixLength);
    return QUrl(result, QUrl::TolerantMode);
}

QUrl RelativeToAbsolute(const QUrl& base, const QUrl& relative)
{
    return asFolder(base).resolved(relative);
}

QUrl RelativeToAbsolute(const QUrl& base, const QString& relative)
{
    return RelativeToAbsolute(base, QUrl(relative, QUrl::TolerantMode));
}

QUrl parentFolderUrl(const QUrl& url)
{
    return RelativeToAbsolute(url, QStringLiteral(".."));
}

} // namespace Qvx
