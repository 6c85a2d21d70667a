#include "platform/src/OpenUrl.h"

#include <QProcess>

namespace Qvx::Platform {

bool openUrl(const QUrl& url)
{
    if (!url.isValid() || url.isEmpty())
        return false;
    // One argument, never through a shell: nothing in the address is ever run.
    return QProcess::startDetached(
        QStringLiteral("xdg-open"), { QString::fromUtf8(url.toEncoded(QUrl::FullyEncoded)) });
}

} // namespace Qvx::Platform
