/*
 * Builds shared images around a token that carries the texture record, and guards writes to their
 * pixels. One create fills a token with an aligned pixel buffer of its own, the other stores just
 * the caller's record. In both, a FrameworkPtr holds the token until the image has taken its
 * address; from then on the image owns it and deletes it. A ScopedLock keeps the token's mutex
 * locked for as long as it lives.
 */
#include "tavrelair/src/InputImage.h"

#include <cstring>

namespace TavrelAir {
namespace {

// Shared creation through the framework allocator needs a public constructor: this type forwards to the
// private one.
struct ConstructibleImage : InputImage
{
    explicit ConstructibleImage(Details::InputImageToken* token)
        : InputImage(token)
    {
    }
};

} // namespace

InputImage::InputImage(Details::InputImageToken* token)
    : token_(token)
{
}

InputImage::~InputImage()
{
    frameworkDelete(token_);
}

std::uint64_t InputImage::level0Size(std::uint8_t pixelFormat, std::uint32_t width, std::uint32_t height)
{
    // 64 bits: 16 bytes per pixel of a 65535 x 65535 texture do not fit 32.
    const std::uint64_t n = std::uint64_t(width) * height;
    // Counts blocks of 4 x 4 pixels, rounding partial ones up: 5 x 5 pixels give 2 * 2 = 4 blocks,
    // 32 bytes at 8 bytes per block.
    const std::uint64_t blocks = std::uint64_t((width + 3) / 4) * ((height + 3) / 4);
    switch (pixelFormat & 0x5F) {
    case 0:
    case 4:
    case 76:
        return 4 * n;
    case 8:
        return 3 * n;
    case 12:
        return n;
    case 16:
    case 20:
    case 80:
    case 84:
        return 8 * n;
    case 24:
    case 88:
        return 6 * n;
    case 28:
    case 92:
        return 2 * n;
    case 64:
    case 68:
        return 16 * n;
    case 72:
        return 12 * n;
    case 1:
    case 25:
        return 8 * blocks;
    case 5:
    case 9:
    case 13:
    case 17:
    case 21:
        return 16 * blocks;
    default:
        return 0;
    }
}

InputImage::SPtr InputImage::create(const TavrelTexture& texture, std::uint64_t sizeHint)
{
    FrameworkPtr<Details::InputImageTokenBlend> token(frameworkNew<Details::InputImageTokenBlend>());
    if (!token)
        return nullptr;
    TavrelTextureInput& record = token->textureInput;
    record.texture = texture;
    record.level0Width = texture.width;
    record.level0Height = texture.height;
    record.pixelFormat = texture.pixelFormat;
    record.mipmapCount = texture.mipmapCount;
    record.last = 0;

    std::uint64_t size = level0Size(texture.pixelFormat, texture.width, texture.height);
    // Zero means a format that is not listed or a side of length 0; then the caller's hint
    // decides.
    if (size == 0)
        size = sizeHint;
    if (size != 0) {
        token->bufferSize = size;
        // The 15 spare bytes leave room for rounding up: data at address 0x1003 puts the pixels at
        // 0x1010, 13 bytes in. The zero fill is what remains when the caller gives no buffer.
        token->pixelBuffer.assign(std::size_t(size + 15), 0);
        auto address = reinterpret_cast<std::uintptr_t>(token->pixelBuffer.data());
        auto* aligned = reinterpret_cast<std::uint8_t*>((address + 15) & ~std::uintptr_t(15));
        if (texture.buffer)
            std::memcpy(aligned, texture.buffer, std::size_t(size));
        // Replaces the caller's address that came with the copied texture.
        record.texture.buffer = aligned;
    }
    if (!record.texture.buffer)
        return nullptr;
    SPtr image = frameworkMakeShared<ConstructibleImage>(token.get());
    token.release();
    return image;
}

InputImage::SPtr InputImage::create(const TavrelTextureInput& textureInput)
{
    FrameworkPtr<Details::InputImageToken> token(frameworkNew<Details::InputImageToken>());
    if (!token)
        return nullptr;
    token->textureInput = textureInput;
    SPtr image = frameworkMakeShared<ConstructibleImage>(token.get());
    token.release();
    return image;
}

// The image must not be null. Holding a reference keeps the token and its mutex alive until the
// destructor has unlocked it.
InputImage::ScopedLock::ScopedLock(SPtr image)
    : image_(std::move(image))
{
    image_->token_->mutex.lock();
    image_->modified_ = true;
}

InputImage::ScopedLock::~ScopedLock()
{
    image_->token_->mutex.unlock();
}

std::uint64_t InputImage::ScopedLock::bufferSize() const
{
    Details::InputImageTokenBlend* blend = image_->token_->asBlend();
    return blend ? blend->bufferSize : 0;
}

} // namespace TavrelAir
