/*
 * Holds the context pointer in a struct defined only in this source.
 */
#include "iray/src/ResourceMgr.h"

namespace Qvx {
namespace IRay {

struct ResourceMgr::Impl_
{
    Context* context;
};

ResourceMgr::ResourceMgr(Context* context)
    : impl_(new Impl_ { context })
{
}

// Defined here because unique_ptr needs the complete Impl_ to delete it.
ResourceMgr::~ResourceMgr() = default;

} // namespace IRay
} // namespace Qvx
