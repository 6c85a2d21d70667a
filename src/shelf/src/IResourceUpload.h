#pragma once

// The upload of a resource to the sharing site. The online services install a factory when they exist;
// until then no upload can be made and the shelf's entry says so on its log channel. GUI thread only.

#include <functional>
#include <memory>

namespace Qvx {

class AbstractResource;

class IResourceUpload
{
public:
    virtual ~IResourceUpload() = default;
    // Starts the upload and returns without waiting for it.
    virtual void upload(AbstractResource* resource) = 0;
};

using ResourceUploadFactory = std::function<std::unique_ptr<IResourceUpload>()>;
// Empty uninstalls.
void setResourceUploadFactory(ResourceUploadFactory factory);
// Null without a factory.
std::unique_ptr<IResourceUpload> makeResourceUpload();

} // namespace Qvx
