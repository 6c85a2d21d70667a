#include "iray/src/ClusterMgrState.h"

namespace Qvx {
namespace IRay {
namespace detail {

ClusterMgrState::ClusterMgrState(Context* context)
    : context(context)
{
}

} // namespace detail
} // namespace IRay
} // namespace Qvx
