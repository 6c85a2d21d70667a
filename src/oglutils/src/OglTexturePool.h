#pragma once

#include "oglutils/src/OglInclude.h"
#include "oglutils/src/OglTexture.h"

#include <cstdint>
#include <memory>

namespace Qvx::OglUtils {

// Keeps 2D textures their users gave back, with their storage, so that a later request for exactly the same
// description gets the name back without a new allocation; also hands out fresh names, made 64 at a time.
// The few textures released last stay untouched; older ones have their contents invalidated and are deleted,
// oldest and largest first, once their bytes exceed the budget. One pool per context, used on its thread
// only and destroyed with that context current; no lock, no allocation per texture.
class OglTexturePool
{
public:
    static constexpr uint32_t kEntryCount = 512;
    static constexpr uint32_t kClassCount = 18;
    static constexpr uint32_t kStockSize = 64;
    static constexpr uint32_t kMaxRecent = 3;

    struct Acquired
    {
        GLuint name = 0;
        // True: the name comes with storage of exactly the description (contents undefined). False: a fresh
        // name whose storage the caller creates.
        bool reused = false;
    };

    explicit OglTexturePool(uint64_t budget);
    ~OglTexturePool();
    OglTexturePool(const OglTexturePool&) = delete;
    OglTexturePool& operator=(const OglTexturePool&) = delete;

    Acquired acquire(const OglTextureDesc& desc);
    // The pool owns the texture from here on.
    void release(GLuint name, const OglTextureDesc& desc);
    // Deletes every held texture; the name stock stays.
    void purge();
    void setBudget(uint64_t bytes);

    // Size class of a byte size: 0 up to 8 KiB, k in (2^(k+12), 2^(k+13)], 17 above 512 MiB.
    static uint32_t sizeClass(uint64_t bytes);

    uint64_t budget() const;
    uint64_t recentBytes() const;
    uint64_t classBytes() const;
    uint32_t recentCount() const;
    uint32_t classCount(uint32_t sizeClass) const;
    uint32_t freeCount() const;
    // Textures held in the recent and class lists.
    uint32_t heldCount() const;
    uint32_t stockCount() const;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx::OglUtils
