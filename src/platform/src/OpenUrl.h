#pragma once

#include <QUrl>

namespace Qvx::Platform {

// Opens `url` with the desktop's handler (the browser for a web address) through "xdg-open", detached, so
// that the application never waits for it; false when it could not be started. Any thread.
bool openUrl(const QUrl& url);

} // namespace Qvx::Platform
