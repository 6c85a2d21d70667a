/*
 * Wraps an engine result, which may be null, and turns its textures into GL texture records for
 * the consumer. Each status question is put to the result at the time of the call; only the taken
 * mark is kept here, and it affects `hasNewTexture` alone.
 */
#include "renderservice/src/RenderResultWrapper.h"

#include "oglutils/src/OglTexture.h"

namespace Qvx {

namespace {

// Size and format are copied only for a non-zero name, so an absent texture keeps the default
// description.
OglUtils::OglTexture toOglTexture(const EngineTexture& t)
{
    OglUtils::OglTexture out;
    out.id = t.id;
    if (t.id != 0) {
        out.desc.width = uint32_t(t.width);
        out.desc.height = uint32_t(t.height);
        out.desc.internalFormat = t.internalFormat;
    }
    return out;
}

} // namespace

RenderResultWrapper::RenderResultWrapper(std::unique_ptr<IEngineResult> result, QSize size)
    : result_(std::move(result))
    , size_(size)
{
}

RenderResultWrapper::~RenderResultWrapper() = default;

bool RenderResultWrapper::hasNewTexture() const
{
    // Relies on the order of the status values: 2, 3 and the tiled status pass, lower ones do not.
    return !taken_ && result_ && result_->status() >= IEngineResult::NoSurface;
}

bool RenderResultWrapper::isComplete() const
{
    return result_ && result_->status() == IEngineResult::TextureDelivered;
}

bool RenderResultWrapper::finishedWithoutTexture() const
{
    return result_ && result_->status() == IEngineResult::NoSurface;
}

OglUtils::OglTexture RenderResultWrapper::texture() const
{
    return result_ ? toOglTexture(result_->texture()) : OglUtils::OglTexture();
}

OglUtils::OglTexture RenderResultWrapper::takeTexture()
{
    // Set before the result is looked at, so a take that yields name 0 still counts.
    taken_ = true;
    return result_ ? toOglTexture(result_->takeTexture()) : OglUtils::OglTexture();
}

std::vector<PlacedTexture> RenderResultWrapper::takeTextures()
{
    return result_ ? result_->takeTextures() : std::vector<PlacedTexture>();
}

void RenderResultWrapper::releaseTextures()
{
    if (result_)
        result_->releaseTextures();
}

} // namespace Qvx
