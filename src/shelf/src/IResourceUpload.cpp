/*
 * Keeps the one installed upload factory in a function-local static and calls it anew for each
 * upload requested.
 */
#include "shelf/src/IResourceUpload.h"

namespace Qvx {

namespace {
ResourceUploadFactory& factory()
{
    static ResourceUploadFactory installed;
    return installed;
}
} // namespace

void setResourceUploadFactory(ResourceUploadFactory made)
{
    factory() = std::move(made);
}

std::unique_ptr<IResourceUpload> makeResourceUpload()
{
    return factory() ? factory()() : nullptr;
}

} // namespace Qvx
