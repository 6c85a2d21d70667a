#pragma once

#include "engines/materialengine/src/TavrelEngine.h"
#include "tavrelair/src/InputImageToken.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace TavrelAir {

// An image fed to image inputs, shared by every input (of every graph instance) that uses it. Born modified;
// every ScopedLock marks it modified again, and each image input reports that once.
class InputImage
{
public:
    using SPtr = std::shared_ptr<InputImage>;

    // Copies level 0 of the caller's pixels into a 16-byte-aligned buffer of its own, sized by the pixel
    // format (the size hint for a format it does not know). Empty when it ends up without pixels.
    static SPtr create(const TavrelTexture& texture, std::uint64_t sizeHint);
    // Wraps a texture-input record; the pixels stay the caller's and must outlive the image.
    static SPtr create(const TavrelTextureInput& textureInput);

    // Level-0 byte size of a texture by its format (bits 5 and 7 ignored); 0 for a format not listed.
    static std::uint64_t level0Size(std::uint8_t pixelFormat, std::uint32_t width, std::uint32_t height);

    InputImage(const InputImage&) = delete;
    InputImage& operator=(const InputImage&) = delete;
    ~InputImage();

    // The record the engine is given.
    const TavrelTextureInput* textureInput() const { return &token_->textureInput; }
    Details::InputImageToken* token() const { return token_; }

    // Reads and clears the modified flag.
    bool takeModified() { return modified_.exchange(false); }

    // Holds the image's mutex, so that the engine never reads half-written pixels, and marks it modified.
    class ScopedLock
    {
    public:
        explicit ScopedLock(SPtr image);
        ~ScopedLock();
        ScopedLock(const ScopedLock&) = delete;
        ScopedLock& operator=(const ScopedLock&) = delete;

        TavrelTextureInput& textureInput() const { return image_->token_->textureInput; }
        // 0 for an image that wraps the caller's pixels.
        std::uint64_t bufferSize() const;

    private:
        SPtr image_;
    };

protected:
    // Images are made only by `create`.
    explicit InputImage(Details::InputImageToken* token);

private:
    std::atomic<bool> modified_ { true };
    Details::InputImageToken* token_;
};

} // namespace TavrelAir
