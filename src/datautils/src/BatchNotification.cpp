/*
 * Passes a batch flag through the ordinary member notification, using a default-constructed object
 * and an empty name.
 */
#include "datautils/src/BatchNotification.h"

#include "data/src/DataContext.h"

namespace Qvx {

namespace detail {

void sendBatchFlag(DataContext* context, uint32_t flag)
{
    DataContext::notifyMemberByName(context, flag, Object(), std::string());
}

} // namespace detail

} // namespace Qvx
