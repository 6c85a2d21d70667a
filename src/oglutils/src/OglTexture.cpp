/*
 * Describes GL internal formats through a table built at compile time and uses it to allocate,
 * fill and measure 2D textures. Functions that take or hold a texture name bind it to
 * GL_TEXTURE_2D and leave 0 bound; the description's own methods, generateMipmaps and
 * boundTextureDesc act on whatever is bound there. Storage has to be defined before level 0 is
 * updated. A pixel format of 0 means the one the table implies. The GL calls need a current
 * context.
 */
#include "oglutils/src/OglTexture.h"

#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/PixelStoreGuard.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <optional>

namespace Qvx::OglUtils {

namespace {

// An internalFormat of 0 marks a free slot in the hashed table, so 0 cannot be used as a key.
struct FormatRow
{
    GLenum internalFormat;
    OglFormatInfo info;
};

constexpr uint8_t S = OglFormatInfo::Srgb;
constexpr uint8_t D = OglFormatInfo::Depth;
constexpr uint8_t I = OglFormatInfo::Integer;

// Packed float formats count as four unsigned bytes (their true 32 bits a texel) and upload as RGBA bytes.
constexpr FormatRow kFormats[] = {
    { GL_RED, { GL_UNSIGNED_BYTE, 1, 0 } },
    { GL_R8, { GL_UNSIGNED_BYTE, 1, 0 } },
    { GL_R16, { GL_UNSIGNED_SHORT, 1, 0 } },
    { GL_R16F, { GL_HALF_FLOAT, 1, 0 } },
    { GL_R32F, { GL_FLOAT, 1, 0 } },
    { GL_RG8, { GL_UNSIGNED_BYTE, 2, 0 } },
    { GL_RG16, { GL_UNSIGNED_SHORT, 2, 0 } },
    { GL_RG16F, { GL_HALF_FLOAT, 2, 0 } },
    { GL_RG32F, { GL_FLOAT, 2, 0 } },
    { GL_RGBA8, { GL_UNSIGNED_BYTE, 4, 0 } },
    { GL_RGBA16, { GL_UNSIGNED_SHORT, 4, 0 } },
    { GL_RGBA16F, { GL_HALF_FLOAT, 4, 0 } },
    { GL_RGBA32F, { GL_FLOAT, 4, 0 } },
    { GL_SRGB8_ALPHA8, { GL_UNSIGNED_BYTE, 4, S } },
    { GL_R11F_G11F_B10F, { GL_UNSIGNED_BYTE, 4, 0 } },
    { GL_RGB9_E5, { GL_UNSIGNED_BYTE, 4, 0 } },
    { GL_DEPTH_COMPONENT32F, { GL_FLOAT, 1, D } },
    { GL_R8I, { GL_BYTE, 1, I } },
    { GL_R8UI, { GL_UNSIGNED_BYTE, 1, I } },
    { GL_R16I, { GL_SHORT, 1, I } },
    { GL_R16UI, { GL_UNSIGNED_SHORT, 1, I } },
    { GL_R32I, { GL_INT, 1, I } },
    { GL_R32UI, { GL_UNSIGNED_INT, 1, I } },
    { GL_RG8I, { GL_BYTE, 2, I } },
    { GL_RG8UI, { GL_UNSIGNED_BYTE, 2, I } },
    { GL_RG16I, { GL_SHORT, 2, I } },
    { GL_RG16UI, { GL_UNSIGNED_SHORT, 2, I } },
    { GL_RG32I, { GL_INT, 2, I } },
    { GL_RG32UI, { GL_UNSIGNED_INT, 2, I } },
    { GL_RGBA8I, { GL_BYTE, 4, I } },
    { GL_RGBA8UI, { GL_UNSIGNED_BYTE, 4, I } },
    { GL_RGBA16I, { GL_SHORT, 4, I } },
    { GL_RGBA16UI, { GL_UNSIGNED_SHORT, 4, I } },
    { GL_RGBA32I, { GL_INT, 4, I } },
    { GL_RGBA32UI, { GL_UNSIGNED_INT, 4, I } },
};

// The table by format, open addressing with linear probing: a lookup sits on the path of every cached job of
// every frame, and a scan of the table costs about fifty instructions there.
constexpr std::size_t formatSlot(GLenum internalFormat)
{
    // The product wraps at 32 bits and the shift keeps its top 7 bits, giving 0 to 127. That
    // matches the 128 slots, so a table of another size needs another shift.
    return std::size_t((uint32_t(internalFormat) * 0x9E3779B1u) >> 25);
}

constexpr std::array<FormatRow, 128> makeFormatSlots()
{
    std::array<FormatRow, 128> table {};
    for (const FormatRow& row : kFormats) {
        std::size_t slot = formatSlot(row.internalFormat);
        // On a collision the row moves to the next free slot, and the mask wraps from 127 to 0.
        // The lookup has to step in the same way or it would miss moved rows.
        while (table[slot].internalFormat != 0)
            slot = (slot + 1) & (table.size() - 1);
        table[slot] = row;
    }
    return table;
}

constexpr std::array<FormatRow, 128> kFormatSlots = makeFormatSlots();
// The lookup for an unknown format ends only at a free slot, so a full table would make it loop
// forever. The 35 rows need 70 slots by this rule.
static_assert(std::size(kFormats) * 2 <= kFormatSlots.size(), "keep the slots at most half full");

// Restores GL_TEXTURE_2D to 0 on every exit, also when an exception passes.
struct Texture2DBinding
{
    // The previous binding is not saved: a caller that had another texture bound on the active
    // unit must bind it again afterwards.
    explicit Texture2DBinding(GLuint name) { glBindTexture(GL_TEXTURE_2D, name); }
    ~Texture2DBinding() { glBindTexture(GL_TEXTURE_2D, 0); }
    Texture2DBinding(const Texture2DBinding&) = delete;
    Texture2DBinding& operator=(const Texture2DBinding&) = delete;
};

GLenum uploadFormat(const OglFormatInfo& info, GLenum given)
{
    return given != 0 ? given : pixelFormat(info);
}

void uploadLevel0(const OglTextureDesc& desc, const void* pixels, GLenum format)
{
    // Without pixels the bound unpack buffer is the source; given pixels are client memory even while a
    // buffer is bound (GL would take the pointer for an offset into it).
    std::optional<PixelStoreGuard> clientMemory;
    if (pixels)
        clientMemory.emplace(PixelStoreGuard::Unpack);
    const OglFormatInfo info = internalFormatInfo(desc.internalFormat);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(desc.width), GLsizei(desc.height), uploadFormat(info, format),
        info.type, pixels);
    // Changing level 0 leaves the lower levels with the old image, so they are computed again
    // after each upload.
    if (desc.hasMipmaps())
        generateMipmaps(1000);
}

} // namespace

GLuint createTexture(GLenum target)
{
    GLuint name = 0;
    createTextures(target, 1, &name);
    return name;
}

// glCreateTextures makes complete texture objects for the target, while glGenTextures only
// reserves names that become textures, and take their target, at the first bind. On that path the
// target argument has no effect here.
void createTextures(GLenum target, GLsizei count, GLuint* names)
{
    if (glCapabilities().directStateAccess)
        glCreateTextures(target, count, names);
    else
        glGenTextures(count, names);
}

void setTextureData(GLuint texture, const OglTextureDesc& desc, const void* pixels, GLenum pixelFormat)
{
    Texture2DBinding binding(texture);
    desc.defineStorage(pixels, pixelFormat);
    // Without pixels level 0 has no defined content yet, so computing mipmaps is left to the later
    // upload.
    if (desc.hasMipmaps() && pixels)
        generateMipmaps(1000);
}

void OglTexture::setTextureData(const void* pixels, GLenum pixelFormat) const
{
    OglUtils::setTextureData(id, desc, pixels, pixelFormat);
}

void OglTexture::setData(const void* pixels, GLenum pixelFormat) const
{
    Texture2DBinding binding(id);
    uploadLevel0(desc, pixels, pixelFormat);
}

void OglTexture::setDataFromUnpackBuffer(GLenum pixelFormat) const
{
    // A null pointer makes GL read from offset 0 of the buffer bound to GL_PIXEL_UNPACK_BUFFER, so
    // the caller binds that buffer first.
    setData(nullptr, pixelFormat);
}

void OglTextureDesc::updateLevel0(const void* pixels, GLenum pixelFormat) const
{
    uploadLevel0(*this, pixels, pixelFormat);
}

// Works on the texture bound to GL_TEXTURE_2D. With an immutable description it can succeed only
// once per texture, since GL refuses to define immutable storage again.
void OglTextureDesc::defineStorage(const void* pixels, GLenum givenFormat) const
{
    // Storage comes from client memory or from nothing, never from an unpack buffer another user left bound.
    const PixelStoreGuard clientMemory(PixelStoreGuard::Unpack);
    const OglFormatInfo info = internalFormatInfo(internalFormat);
    const GLenum format = uploadFormat(info, givenFormat);
    const GLenum type = info.type;
    // GL reads the sparse setting when the storage is allocated, so it has to be set before
    // glTexStorage2D.
    if (isSparse())
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SPARSE_ARB, GL_TRUE);
    if (isImmutable()) {
        // Immutable storage takes sized formats only; GL_RED is the table's unsized alias of GL_R8.
        const GLenum sized = internalFormat == GL_RED ? GLenum(GL_R8) : internalFormat;
        glTexStorage2D(GL_TEXTURE_2D, GLsizei(mipLevelCount(*this)), sized, GLsizei(width), GLsizei(height));
        if (pixels)
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(width), GLsizei(height), format, type, pixels);
    } else {
        if (hasMipmaps()) {
            // The whole chain down to 1 x 1, so the texture is complete before mipmaps are computed. Level 0
            // comes first: Mesa lays the texture out from the first level it is given, and from level 1 of an odd
            // height (22 rows below 45) it guesses a wrong base, after which drawing into the lower levels was lost.
            for (uint32_t level = 0;; ++level) {
                // A 100 x 45 texture gets levels 0 to 6: at level 6 the width is 1 and the height
                // 0, raised to 1 below, and at level 7 both are 0 and the loop ends. Shifting a
                // 32-bit value by 32 or more is undefined, hence the test on the level.
                const uint32_t w = level < 32 ? width >> level : 0;
                const uint32_t h = level < 32 ? height >> level : 0;
                if (w == 0 && h == 0)
                    break;
                glTexImage2D(GL_TEXTURE_2D, GLint(level), GLint(internalFormat), GLsizei(std::max(w, 1u)),
                    GLsizei(std::max(h, 1u)), 0, format, type, nullptr);
            }
        }
        // For a mipmapped texture this defines level 0 a second time, now with the pixels;
        // otherwise it is the only definition.
        glTexImage2D(GL_TEXTURE_2D, 0, GLint(internalFormat), GLsizei(width), GLsizei(height), 0, format, type, pixels);
    }
    // GL's default maximum level is 1000, and its default minifying filter uses mipmaps, so a
    // texture with level 0 alone would count as incomplete without this limit.
    if (!hasMipmaps())
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
}

void generateMipmaps(GLint maxLevel)
{
    // Set first because glGenerateMipmap fills levels only up to this limit; an earlier limit of 0
    // would leave nothing to compute.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, maxLevel);
    glGenerateMipmap(GL_TEXTURE_2D);
}

// Reads size and format from level 0 of the bound texture. The other fields keep the defaults of a
// new description, so mipmaps or immutable storage are not detected.
OglTextureDesc boundTextureDesc()
{
    GLint width = 0, height = 0, format = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    OglTextureDesc desc;
    desc.width = uint32_t(width);
    desc.height = uint32_t(height);
    desc.internalFormat = GLenum(format);
    return desc;
}

OglFormatInfo internalFormatInfo(GLenum internalFormat)
{
    // An empty slot holds format 0 and the unsupported answer, so the probe ends on it either way.
    std::size_t slot = formatSlot(internalFormat);
    while (kFormatSlots[slot].internalFormat != internalFormat && kFormatSlots[slot].internalFormat != 0)
        slot = (slot + 1) & (kFormatSlots.size() - 1);
    return kFormatSlots[slot].info;
}

// Returns 0 for component counts other than 1, 2 and 4. Integer textures need the _INTEGER
// formats, as GL rejects transfers that mix integer and non-integer formats. Depth is tested first
// because its count of 1 would otherwise give GL_RED.
GLenum pixelFormat(const OglFormatInfo& info)
{
    if (info.flags & OglFormatInfo::Depth)
        return GL_DEPTH_COMPONENT;
    const bool integer = (info.flags & OglFormatInfo::Integer) != 0;
    switch (info.count) {
    case 1:
        return integer ? GL_RED_INTEGER : GL_RED;
    case 2:
        return integer ? GL_RG_INTEGER : GL_RG;
    case 4:
        return integer ? GL_RGBA_INTEGER : GL_RGBA;
    default:
        return 0;
    }
}

// Goes from a layout back to a format, with 0 where none fits. The way back is not exact: GL_RED
// returns as GL_R8, and GL_R11F_G11F_B10F, listed as four unsigned bytes, returns as GL_RGBA8.
GLenum internalFormatFor(const OglFormatInfo& info)
{
    if (info.flags & OglFormatInfo::Depth)
        return GL_DEPTH_COMPONENT32F;
    if (info.flags & OglFormatInfo::Srgb)
        return info.type == GL_UNSIGNED_BYTE && info.count == 4 ? GL_SRGB8_ALPHA8 : 0;
    // The column picks the one, two or four component entry of each row below, so a half float
    // with two components takes column 1 and gives GL_RG16F.
    int column = -1;
    switch (info.count) {
    case 1:
        column = 0;
        break;
    case 2:
        column = 1;
        break;
    case 4:
        column = 2;
        break;
    default:
        return 0;
    }
    const bool integer = (info.flags & OglFormatInfo::Integer) != 0;
    using Row = std::array<GLenum, 3>;
    switch (info.type) {
    case GL_UNSIGNED_BYTE:
        return integer ? Row { GL_R8UI, GL_RG8UI, GL_RGBA8UI }[column] : Row { GL_R8, GL_RG8, GL_RGBA8 }[column];
    case GL_UNSIGNED_SHORT:
        return integer ? Row { GL_R16UI, GL_RG16UI, GL_RGBA16UI }[column] : Row { GL_R16, GL_RG16, GL_RGBA16 }[column];
    case GL_HALF_FLOAT:
        return Row { GL_R16F, GL_RG16F, GL_RGBA16F }[column];
    case GL_FLOAT:
        return Row { GL_R32F, GL_RG32F, GL_RGBA32F }[column];
    // The signed types and GL_UNSIGNED_INT occur in the table only as integer formats, so the
    // Integer flag is not consulted for them.
    case GL_BYTE:
        return Row { GL_R8I, GL_RG8I, GL_RGBA8I }[column];
    case GL_SHORT:
        return Row { GL_R16I, GL_RG16I, GL_RGBA16I }[column];
    case GL_INT:
        return Row { GL_R32I, GL_RG32I, GL_RGBA32I }[column];
    case GL_UNSIGNED_INT:
        return Row { GL_R32UI, GL_RG32UI, GL_RGBA32UI }[column];
    default:
        return 0;
    }
}

GLenum singleChannelFormat(GLenum internalFormat)
{
    OglFormatInfo info = internalFormatInfo(internalFormat);
    if (info.count == 0)
        return 0;
    info.count = 1;
    // internalFormatFor accepts sRGB only with four components, so a kept flag would give 0. With
    // it cleared, GL_SRGB8_ALPHA8 becomes GL_R8. A depth format stays GL_DEPTH_COMPONENT32F.
    info.flags &= uint8_t(~OglFormatInfo::Srgb);
    return internalFormatFor(info);
}

uint64_t textureByteSize(const OglTextureDesc& desc)
{
    // Counts level 0 only. The factors are widened before multiplying because 16384 x 16384 texels
    // of 16 bytes make 2^32 bytes, one more than 32 bits can hold.
    return uint64_t(desc.width) * uint64_t(desc.height) * pixelSize(internalFormatInfo(desc.internalFormat));
}

uint64_t rowSize(const OglTextureDesc& desc)
{
    // The row is tightly packed: five GL_R8 texels take 5 bytes here, while GL's default unpack
    // alignment of 4 would step 8.
    return uint64_t(desc.width) * pixelSize(internalFormatInfo(desc.internalFormat));
}

uint32_t mipLevelCount(const OglTextureDesc& desc)
{
    if (!desc.hasMipmaps())
        return 1;
    // The longer side decides: 100 x 45 halves as 100, 50, 25, 12, 6, 3, 1 and gives 7 levels, as
    // many as the loop in defineStorage creates. A size of 0 gives 1.
    uint32_t side = std::max(desc.width, desc.height);
    uint32_t levels = 1;
    while (side > 1) {
        side >>= 1;
        ++levels;
    }
    return levels;
}

std::pair<int, int> sparsePageSize(GLenum internalFormat)
{
    static constexpr GLenum kSparseFormats[] = { GL_R8, GL_R16, GL_R16F, GL_R32F, GL_RG8, GL_RG16, GL_RG16F, GL_RG32F,
        GL_SRGB8_ALPHA8, GL_RGBA8, GL_RGBA16, GL_RGBA16F, GL_RGBA32F };
    struct Table
    {
        // The length must equal that of kSparseFormats, since both are walked with one index.
        std::array<std::pair<int, int>, 13> sizes {};
        Table()
        {
            // Without the extension the query is invalid; every page size then stays (0, 0).
            if (!glCapabilities().sparseTexture)
                return;
            for (size_t i = 0; i < sizes.size(); ++i) {
                GLint x = 0, y = 0;
                // A format can have several page sizes; asking for one value returns the first,
                // which is also the one GL uses by default.
                glGetInternalformativ(GL_TEXTURE_2D, kSparseFormats[i], GL_VIRTUAL_PAGE_SIZE_X_ARB, 1, &x);
                glGetInternalformativ(GL_TEXTURE_2D, kSparseFormats[i], GL_VIRTUAL_PAGE_SIZE_Y_ARB, 1, &y);
                sizes[i] = { x, y };
            }
        }
    };
    // Filled on the first call, which therefore needs a current context; its answers, including
    // (0, 0), are then kept for the rest of the process.
    static const Table table;
    for (size_t i = 0; i < table.sizes.size(); ++i)
        if (kSparseFormats[i] == internalFormat)
            return table.sizes[i];
    return { 0, 0 };
}

int registerOglAutoTextureMetaType()
{
    // The static makes the registration run once, and later calls return the same id.
    static const int id = qRegisterMetaType<OglAutoTexture>("OglUtils::OglAutoTexture");
    return id;
}

} // namespace Qvx::OglUtils
