#pragma once

#include <QString>
#include <QUrl>

namespace Qvx {

// `url` relative to `reference`, which is taken as a folder. When no conversion is possible (empty or
// relative input, other scheme, authority or drive) the URL comes back unchanged and the reason is
// logged on "UrlConversion".
QUrl AbsoluteToRelative(const QUrl& url, const QUrl& reference);

// `relative` resolved against `base` taken as a folder; an absolute `relative` comes back unchanged.
QUrl RelativeToAbsolute(const QUrl& base, const QUrl& relative);
QUrl RelativeToAbsolute(const QUrl& base, const QString& relative);

// The folder holding the URL's last path element, with a trailing "/": qt:///a/b/c.png -> qt:///a/b/.
QUrl parentFolderUrl(const QUrl& url);

} // namespace Qvx
