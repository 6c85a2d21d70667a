#pragma once

#include "oglutils/src/OglInclude.h"

#include <QMetaType>
#include <cstdint>
#include <utility>

namespace Qvx::OglUtils {

// A 2D texture as every producer describes it.
struct OglTextureDesc
{
    enum Flag : uint32_t
    {
        Mipmaps = 1u << 0, // full mip chain
        Immutable = 1u << 1, // glTexStorage2D
        Sparse = 1u << 2, // GL_ARB_sparse_texture; needs Immutable
    };

    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t flags = 0;
    GLenum internalFormat = 0;

    bool hasMipmaps() const { return (flags & Mipmaps) != 0; }
    bool isImmutable() const { return (flags & Immutable) != 0; }
    bool isSparse() const { return (flags & Sparse) != 0; }

    // Defines the storage of the texture bound to GL_TEXTURE_2D; pixels may be null, a pixel format of 0
    // is derived from the internal format. Mipmaps are not computed here. A bound unpack buffer is set
    // aside: pixels are client memory, and without them nothing is read.
    void defineStorage(const void* pixels = nullptr, GLenum pixelFormat = 0) const;
    // Level 0 of the bound texture from client pixels (or from the bound unpack buffer when null).
    void updateLevel0(const void* pixels, GLenum pixelFormat = 0) const;

    bool operator==(const OglTextureDesc& o) const
    {
        return width == o.width && height == o.height && flags == o.flags && internalFormat == o.internalFormat;
    }
    bool operator!=(const OglTextureDesc& o) const { return !(*this == o); }
};

// A texture name and its description; owns nothing.
struct OglTexture
{
    GLuint id = 0;
    OglTextureDesc desc;

    // Binds, defines the storage (and mipmaps when pixels are given), unbinds.
    void setTextureData(const void* pixels = nullptr, GLenum pixelFormat = 0) const;
    // Replaces level 0 and regenerates mipmaps when the description has them.
    void setData(const void* pixels, GLenum pixelFormat = 0) const;
    // The same, reading from offset 0 of the bound pixel-unpack buffer.
    void setDataFromUnpackBuffer(GLenum pixelFormat = 0) const;
};

struct OglFormatInfo
{
    enum Flag : uint8_t
    {
        Srgb = 1,
        Depth = 2,
        Integer = 4,
    };
    GLenum type = 0; // component type; 0 for an unsupported format
    uint32_t count = 0; // component count; 0 for an unsupported format
    uint8_t flags = 0;

    bool operator==(const OglFormatInfo& o) const { return type == o.type && count == o.count && flags == o.flags; }
};

GLuint createTexture(GLenum target);
void createTextures(GLenum target, GLsizei count, GLuint* names);
void setTextureData(GLuint texture, const OglTextureDesc& desc, const void* pixels = nullptr, GLenum pixelFormat = 0);
void generateMipmaps(GLint maxLevel);
OglTextureDesc boundTextureDesc();

OglFormatInfo internalFormatInfo(GLenum internalFormat);
// Inline: the frame's scheduler asks the size of every job's pixel.
inline uint32_t componentSize(GLenum componentType)
{
    switch (componentType) {
    case GL_BYTE:
    case GL_UNSIGNED_BYTE:
        return 1;
    case GL_SHORT:
    case GL_UNSIGNED_SHORT:
    case GL_HALF_FLOAT:
        return 2;
    case GL_INT:
    case GL_UNSIGNED_INT:
    case GL_FLOAT:
        return 4;
    default:
        return 0;
    }
}

inline uint32_t pixelSize(const OglFormatInfo& info)
{
    return info.count * componentSize(info.type);
}

GLenum pixelFormat(const OglFormatInfo& info);
GLenum internalFormatFor(const OglFormatInfo& info);
GLenum singleChannelFormat(GLenum internalFormat);
// Level 0 only, in 64 bits: the figure memory budgets count.
uint64_t textureByteSize(const OglTextureDesc& desc);
uint64_t rowSize(const OglTextureDesc& desc);
uint32_t mipLevelCount(const OglTextureDesc& desc);
inline uint32_t levelCount(const OglTextureDesc& desc)
{
    return mipLevelCount(desc);
}
// Virtual page size of a sparse format, (0, 0) for formats without one. The first call fills a table from
// the current context and must not race with another first call.
std::pair<int, int> sparsePageSize(GLenum internalFormat);

// Creation policies: how names are made and deleted.
struct OglSmartCreationDefaultPolicy
{
    static GLuint create() { return createTexture(GL_TEXTURE_2D); }
    static void destroy(GLuint name) { glDeleteTextures(1, &name); }
};

// Copy policies: whether and how a handle is copied.
struct OglSmartCopyDisabledPolicy
{
    static constexpr bool copyable = false;
};

struct OglSmartCopyAutoPolicy
{
    static constexpr bool copyable = true;
    // Mutable: copying from a const handle hands its ownership over.
    mutable bool owned = true;
};

// What both kinds of handle share: the texture record and the making of a new texture.
template <typename CreationPolicy> class OglSmartTextureBase : protected CreationPolicy
{
public:
    const OglTexture& texture() const { return texture_; }
    GLuint id() const { return texture_.id; }
    const OglTextureDesc& desc() const { return texture_.desc; }

protected:
    OglSmartTextureBase() = default;
    explicit OglSmartTextureBase(const OglTexture& texture)
        : texture_(texture)
    {
    }
    // A new name with the description's storage defined (pixels optional).
    static OglTexture make(const OglTextureDesc& desc, const void* pixels, GLenum pixelFormat)
    {
        const OglTexture t { CreationPolicy::create(), desc };
        t.setTextureData(pixels, pixelFormat);
        return t;
    }

    OglTexture texture_;
};

template <typename CreationPolicy, typename CopyPolicy, bool Copyable = CopyPolicy::copyable> class OglSmartTexture;

// Owns its name; neither copied nor assigned, only moved.
template <typename CreationPolicy, typename CopyPolicy>
class OglSmartTexture<CreationPolicy, CopyPolicy, false> : public OglSmartTextureBase<CreationPolicy>,
                                                           private CopyPolicy
{
    using Base = OglSmartTextureBase<CreationPolicy>;

public:
    OglSmartTexture() = default;
    explicit OglSmartTexture(const OglTexture& texture)
        : Base(texture)
    {
    }
    OglSmartTexture(OglSmartTexture&& other) noexcept
        : Base(std::exchange(other.texture_, OglTexture {}))
    {
    }
    OglSmartTexture& operator=(OglSmartTexture&& other) noexcept
    {
        if (this != &other) {
            reset();
            this->texture_ = std::exchange(other.texture_, OglTexture {});
        }
        return *this;
    }
    OglSmartTexture(const OglSmartTexture&) = delete;
    OglSmartTexture& operator=(const OglSmartTexture&) = delete;
    ~OglSmartTexture() { reset(); }

    static OglSmartTexture create(const OglTextureDesc& desc, const void* pixels = nullptr, GLenum pixelFormat = 0)
    {
        return OglSmartTexture(Base::make(desc, pixels, pixelFormat));
    }

    void reset()
    {
        if (this->texture_.id != 0)
            CreationPolicy::destroy(this->texture_.id);
        this->texture_ = OglTexture {};
    }
};

// Copies transfer ownership: the target takes the name and the source keeps it as a non-owning view.
template <typename CreationPolicy, typename CopyPolicy>
class OglSmartTexture<CreationPolicy, CopyPolicy, true> : public OglSmartTextureBase<CreationPolicy>, private CopyPolicy
{
    using Base = OglSmartTextureBase<CreationPolicy>;

public:
    OglSmartTexture() = default;
    explicit OglSmartTexture(const OglTexture& texture)
        : Base(texture)
    {
    }
    OglSmartTexture(const OglSmartTexture& other)
        : Base(other.texture_)
        , CopyPolicy()
    {
        this->owned = other.owned;
        other.owned = false;
    }
    OglSmartTexture& operator=(const OglSmartTexture& other)
    {
        if (this == &other)
            return *this;
        const bool sameName = this->texture_.id == other.texture_.id;
        if (this->owned && this->texture_.id != 0 && !sameName)
            CreationPolicy::destroy(this->texture_.id);
        // Assigning a view of our own name keeps our ownership: nothing is deleted, nobody loses the name.
        const bool keepOwned = sameName && this->owned;
        this->texture_ = other.texture_;
        this->owned = other.owned || keepOwned;
        other.owned = false;
        return *this;
    }
    ~OglSmartTexture() { reset(); }

    static OglSmartTexture create(const OglTextureDesc& desc, const void* pixels = nullptr, GLenum pixelFormat = 0)
    {
        return OglSmartTexture(Base::make(desc, pixels, pixelFormat));
    }

    void reset()
    {
        if (this->texture_.id != 0 && this->owned)
            CreationPolicy::destroy(this->texture_.id);
        this->texture_ = OglTexture {};
        this->owned = true;
    }

    bool isOwned() const { return this->owned; }
};

using OglAutoTexture = OglSmartTexture<OglSmartCreationDefaultPolicy, OglSmartCopyAutoPolicy>;

// Registers "OglUtils::OglAutoTexture" with Qt's meta-type system (done once, any thread).
int registerOglAutoTextureMetaType();

} // namespace Qvx::OglUtils

namespace Qvx::OGLHelpers {
// The policy of shared default textures; it makes the same GL calls as the default one.
struct OglSmartCreationCheckedPolicy : Qvx::OglUtils::OglSmartCreationDefaultPolicy
{
};
} // namespace Qvx::OGLHelpers

Q_DECLARE_METATYPE(Qvx::OglUtils::OglAutoTexture)
