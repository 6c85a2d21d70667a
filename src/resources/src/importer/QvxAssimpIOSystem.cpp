/*
 * Lets Assimp reach files through the application's archives by reading each path as a URL. Exists
 * and Open choose the archive in the same way. Open wraps the archive's device in a stream, and
 * Close deletes that stream, whose destructor gives the device back.
 */
#include "resources/src/importer/QvxAssimpIOSystem.h"

#include "archive/src/AbstractArchive.h"
#include "resources/src/importer/QvxAssimpIOStream.h"

#include <QUrl>
#include <cstring>

namespace Qvx {

namespace {
QUrl urlOf(const char* path)
{
    return QUrl(QString::fromUtf8(path), QUrl::TolerantMode);
}

AbstractArchive* servingArchive(const QUrl& url)
{
    // A mounted archive at the URL wins; the general lookup runs only when there is none.
    if (AbstractArchive* archive = AbstractArchive::mountedArchiveAt(url))
        return archive;
    return AbstractArchive::archiveForUrl(url);
}

constexpr size_t kMaxImporterString = 1023;
} // namespace

QvxAssimpIOSystem::~QvxAssimpIOSystem() = default;

bool QvxAssimpIOSystem::Exists(const char* path) const
{
    const QUrl url = urlOf(path);
    const AbstractArchive* archive = servingArchive(url);
    return archive && archive->exists(url);
}

char QvxAssimpIOSystem::getOsSeparator() const
{
    return '/';
}

Assimp::IOStream* QvxAssimpIOSystem::Open(const char* path, const char* mode)
{
    const QUrl url = urlOf(path);
    AbstractArchive* archive = servingArchive(url);
    if (!archive)
        return nullptr;
    QIODevice::OpenMode openMode = QIODevice::NotOpen;
    // Letters without a flag here, such as the b in "rb", are skipped: "rb" gives ReadOnly, "wt"
    // gives WriteOnly with Text. A null mode leaves NotOpen.
    for (const char* c = mode ? mode : ""; *c; ++c) {
        if (*c == 'r')
            openMode |= QIODevice::ReadOnly;
        else if (*c == 'w')
            openMode |= QIODevice::WriteOnly;
        else if (*c == 't')
            openMode |= QIODevice::Text;
    }
    QIODevice* device = archive->open(url, openMode);
    if (!device)
        return nullptr;
    return new QvxAssimpIOStream(device, archive);
}

void QvxAssimpIOSystem::Close(Assimp::IOStream* stream)
{
    delete stream;
}

bool QvxAssimpIOSystem::ComparePaths(const char* one, const char* second) const
{
    return std::strcmp(one, second) == 0;
}

std::string QvxAssimpIOSystem::nativePath(const char* path) const
{
    const QUrl url = urlOf(path);
    const std::string native = url.isLocalFile() ? url.toLocalFile().toStdString() : std::string(path);
    // The size is in UTF-8 bytes: 1023 still pass, 1024 give an empty string.
    return native.size() > kMaxImporterString ? std::string() : native;
}

} // namespace Qvx
