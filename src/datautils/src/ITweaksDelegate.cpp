/*
 * The base constructor registers the data-utils meta types, so a concrete delegate has them before
 * its own constructor body runs.
 */
#include "datautils/src/ITweaksDelegate.h"

#include "datautils/src/DataUtilsMetaTypes.h"

namespace Qvx {

ITweaksDelegate::ITweaksDelegate(QObject* parent)
    : QObject(parent)
{
    registerDataUtilsMetaTypes();
}

ITweaksDelegate::~ITweaksDelegate() = default;

} // namespace Qvx
