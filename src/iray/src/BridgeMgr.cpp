/*
 * Keeps the context, converted once to an IRayContext at construction, as a pointer it does not
 * own.
 */
#include "iray/src/BridgeMgr.h"

#include "iray/src/IRayContext.h"

namespace Qvx {
namespace IRay {

struct BridgeMgr::Impl_
{
    IRayContext* context;
};

BridgeMgr::BridgeMgr(Context* context)
    : impl_(new Impl_ { toIRayContext(context) })
{
}

BridgeMgr::~BridgeMgr() = default;

} // namespace IRay
} // namespace Qvx
