/*
 * Keeps one process-wide factory behind a mutex. Readers receive a copy, so a writer runs the
 * factory without holding the lock and a later replacement does not affect it.
 */
#include "export/src/LayeredDocument.h"

#include <QMutex>

namespace Qvx {

namespace {
QMutex& factoryMutex()
{
    static QMutex mutex;
    return mutex;
}
LayeredDocumentFactory& installedFactory()
{
    static LayeredDocumentFactory factory;
    return factory;
}
} // namespace

void setLayeredDocumentFactory(LayeredDocumentFactory factory)
{
    QMutexLocker locker(&factoryMutex());
    installedFactory() = std::move(factory);
}

LayeredDocumentFactory layeredDocumentFactory()
{
    QMutexLocker locker(&factoryMutex());
    return installedFactory();
}

} // namespace Qvx
