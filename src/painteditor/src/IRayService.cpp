/*
 * Keeps the service in a static QPointer, so instance() turns null by itself once the service
 * object is destroyed.
 */
#include "painteditor/src/IRayService.h"

#include <QPointer>

namespace Qvx {

namespace {
QPointer<IRayService_>& installed()
{
    static QPointer<IRayService_> service;
    return service;
}
} // namespace

IRayService_* IRayService_::instance()
{
    return installed().data();
}

void IRayService_::setInstance(IRayService_* service)
{
    installed() = service;
}

} // namespace Qvx
