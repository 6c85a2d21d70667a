/*
 * Serves the Qt resources of the application as an archive by turning each qt URL into a ":" path
 * and reading it through a QFile. A device made by open_ is deleted by close_.
 */
#include "archive/src/QtResourceArchive.h"

#include <QFile>
#include <QFileInfo>
#include <memory>

namespace Qvx {

QtResourceArchive::QtResourceArchive(const QUrl& root)
    : AbstractArchive(root, ReadOnly)
{
}

QtResourceArchive::~QtResourceArchive()
{
    // Done here because virtual calls from the base destructor would no longer reach this class's
    // overrides.
    unmount();
}

QString QtResourceArchive::resourcePath(const QUrl& url)
{
    QUrl copy = url;
    copy.setScheme(QString());
    return QStringLiteral(":%1").arg(copy.toString());
}

bool QtResourceArchive::initialize_()
{
    return url().scheme() == QLatin1String("qt");
}

bool QtResourceArchive::exists_(const QUrl& url) const
{
    return url.scheme() == QLatin1String("qt") && QFileInfo::exists(resourcePath(url));
}

QIODevice* QtResourceArchive::open_(const QUrl& url, QIODevice::OpenMode mode) const
{
    // An exact comparison: ReadOnly combined with another flag, such as Text, is refused too.
    if (mode != QIODevice::ReadOnly || !exists_(url))
        return nullptr;
    auto file = std::make_unique<QFile>(resourcePath(url));
    if (!file->open(mode))
        return nullptr;
    return file.release(); // owned by the caller until close()
}

bool QtResourceArchive::close_(QIODevice* device) const
{
    device->close();
    delete device;
    return true; // opened for reading only
}

void QtResourceArchive::clear_() { }

bool QtResourceArchive::isReadOnly_(const QUrl&) const
{
    return true;
}

} // namespace Qvx
