#include "iray/src/ImageMgr.h"

#include <string>
#include <unordered_map>

namespace Qvx {
namespace IRay {

class Image;

struct ImageMgr::Impl_
{
    Context* context;
    // The image elements the integration made, by database name.
    std::unordered_map<std::string, std::weak_ptr<Image>> images;
};

ImageMgr::ImageMgr(Context* context)
    : impl_(new Impl_ { context, {} })
{
}

ImageMgr::~ImageMgr() = default;

} // namespace IRay
} // namespace Qvx
