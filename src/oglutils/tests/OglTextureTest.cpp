/*
 * Checks the texture format table, the size arithmetic, texture creation and upload, and the
 * ownership rules of the texture handles. The format tests are pure lookups and run without the GL
 * fixture; the others create real textures and read back their parameters or pixels. OglTexture
 * pairs a GL name with a description and frees nothing itself, so tests that use it delete the
 * name by hand. OglAutoTexture deletes what it owns, and a copy takes ownership away from its
 * source. Storage comes first, through setTextureData(), with or without pixels; setData() and
 * setDataFromUnpackBuffer() then replace the contents of existing storage.
 */
#include "oglutils/src/OglTexture.h"

#include "GlFixture.h"

#include <QVariant>
#include <algorithm>
#include <array>
#include <iterator>
#include <numeric>
#include <vector>

using namespace Qvx::OglUtils;

using TextureTest = Qvx::OglTest::GlTest;

namespace {

// Short names for the flags, to keep the tables below readable.
constexpr uint8_t kS = OglFormatInfo::Srgb, kD = OglFormatInfo::Depth, kI = OglFormatInfo::Integer;

// The formats under test, shared by the table checks and the upload test. A new format belongs
// here as well as in the rows of the next test: a row alone would be looked up, but never
// uploaded.
const GLenum kAllFormats[] = {
    GL_RED,
    GL_R8,
    GL_R16,
    GL_R16F,
    GL_R32F,
    GL_RG8,
    GL_RG16,
    GL_RG16F,
    GL_RG32F,
    GL_RGBA8,
    GL_RGBA16,
    GL_RGBA16F,
    GL_RGBA32F,
    GL_SRGB8_ALPHA8,
    GL_R11F_G11F_B10F,
    GL_RGB9_E5,
    GL_DEPTH_COMPONENT32F,
    GL_R8I,
    GL_R8UI,
    GL_R16I,
    GL_R16UI,
    GL_R32I,
    GL_R32UI,
    GL_RG8I,
    GL_RG8UI,
    GL_RG16I,
    GL_RG16UI,
    GL_RG32I,
    GL_RG32UI,
    GL_RGBA8I,
    GL_RGBA8UI,
    GL_RGBA16I,
    GL_RGBA16UI,
    GL_RGBA32I,
    GL_RGBA32UI,
};

// GL says yes only for a name that has become a texture object and is not deleted. A name that was
// merely generated and never bound does not count.
bool isTexture(GLuint name)
{
    return glIsTexture(name) == GL_TRUE;
}

} // namespace

// Every enum a format could be: the known formats answer their row, every other value answers unsupported.
TEST(TextureFormats, EveryEnumAnswersItsRowOrUnsupported)
{
    // Each info holds the component type, the component count and the flags. The two packed
    // formats are described as four unsigned bytes, which gives their true size of 4 bytes per
    // pixel but not their real layout.
    const struct
    {
        GLenum internal;
        OglFormatInfo info;
    } rows[] = {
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
        { GL_SRGB8_ALPHA8, { GL_UNSIGNED_BYTE, 4, kS } },
        { GL_R11F_G11F_B10F, { GL_UNSIGNED_BYTE, 4, 0 } },
        { GL_RGB9_E5, { GL_UNSIGNED_BYTE, 4, 0 } },
        { GL_DEPTH_COMPONENT32F, { GL_FLOAT, 1, kD } },
        { GL_R8I, { GL_BYTE, 1, kI } },
        { GL_R8UI, { GL_UNSIGNED_BYTE, 1, kI } },
        { GL_R16I, { GL_SHORT, 1, kI } },
        { GL_R16UI, { GL_UNSIGNED_SHORT, 1, kI } },
        { GL_R32I, { GL_INT, 1, kI } },
        { GL_R32UI, { GL_UNSIGNED_INT, 1, kI } },
        { GL_RG8I, { GL_BYTE, 2, kI } },
        { GL_RG8UI, { GL_UNSIGNED_BYTE, 2, kI } },
        { GL_RG16I, { GL_SHORT, 2, kI } },
        { GL_RG16UI, { GL_UNSIGNED_SHORT, 2, kI } },
        { GL_RG32I, { GL_INT, 2, kI } },
        { GL_RG32UI, { GL_UNSIGNED_INT, 2, kI } },
        { GL_RGBA8I, { GL_BYTE, 4, kI } },
        { GL_RGBA8UI, { GL_UNSIGNED_BYTE, 4, kI } },
        { GL_RGBA16I, { GL_SHORT, 4, kI } },
        { GL_RGBA16UI, { GL_UNSIGNED_SHORT, 4, kI } },
        { GL_RGBA32I, { GL_INT, 4, kI } },
        { GL_RGBA32UI, { GL_UNSIGNED_INT, 4, kI } },
    };
    // Guards against a format that is listed above but has no row here. The loop below would then
    // wrongly expect it to be unsupported.
    for (GLenum f : kAllFormats)
        EXPECT_TRUE(std::any_of(std::begin(rows), std::end(rows), [f](const auto& r) { return r.internal == f; })) << f;
    // All GL enums lie below 0x10000; a few values past it check that high bits are not dropped.
    std::vector<GLenum> probes(0x10000);
    std::iota(probes.begin(), probes.end(), GLenum(0));
    // Each probe is a known format with an extra high bit. A lookup that cut its argument to 16
    // bits would take them for the plain format and answer its row.
    for (GLenum f : { GL_RGBA8, GL_R16F, GL_SRGB8_ALPHA8, GL_RGBA32UI })
        probes.insert(probes.end(), { f | 0x10000u, f | 0x80000000u, f + 0x40000000u });
    probes.push_back(0xFFFFFFFFu);
    for (GLenum v : probes) {
        // A default-constructed info means unsupported, and it stays the expectation unless a row
        // matches.
        OglFormatInfo expected;
        for (const auto& r : rows)
            if (r.internal == v)
                expected = r.info;
        // Fatal, so that a broken table stops at the first wrong value instead of reporting
        // thousands.
        ASSERT_EQ(internalFormatInfo(v), expected) << std::hex << v;
    }
}

TEST(TextureFormats, Questions)
{
    EXPECT_EQ(internalFormatInfo(GL_RED), internalFormatInfo(GL_R8));
    // The unsized GL_RED shares its description with GL_R8, so the way back can only give one of
    // them, and that is the sized one.
    EXPECT_EQ(internalFormatFor(internalFormatInfo(GL_RED)), GLenum(GL_R8));
    EXPECT_EQ(internalFormatInfo(GL_RGB8), OglFormatInfo {});
    // Four components of one byte each.
    EXPECT_EQ(pixelSize(internalFormatInfo(GL_RGB9_E5)), 4u);

    // Combinations without a format give 0, such as 16-bit sRGB or three floats. GL_INT, GL_BYTE
    // and GL_UNSIGNED_INT lead to integer formats even without the flag, whereas unsigned bytes
    // and shorts need it. The depth flag outweighs everything else: unsigned bytes x 4 with sRGB
    // still give GL_DEPTH_COMPONENT32F.
    const struct
    {
        OglFormatInfo info;
        GLenum internal;
    } reverse[] = {
        { { GL_UNSIGNED_BYTE, 4, kS }, GL_SRGB8_ALPHA8 },
        { { GL_UNSIGNED_SHORT, 4, kS }, 0 },
        { { GL_FLOAT, 3, 0 }, 0 },
        { { GL_HALF_FLOAT, 4, 0 }, GL_RGBA16F },
        { { GL_UNSIGNED_BYTE, 2, kI }, GL_RG8UI },
        { { GL_UNSIGNED_SHORT, 1, kI }, GL_R16UI },
        { { GL_INT, 4, 0 }, GL_RGBA32I },
        { { GL_BYTE, 1, 0 }, GL_R8I },
        { { GL_UNSIGNED_INT, 2, 0 }, GL_RG32UI },
        { { GL_FLOAT, 1, kD }, GL_DEPTH_COMPONENT32F },
        { { GL_UNSIGNED_BYTE, 4, kD | kS }, GL_DEPTH_COMPONENT32F },
        { { 0, 1, 0 }, 0 },
    };
    for (const auto& r : reverse)
        EXPECT_EQ(internalFormatFor(r.info), r.internal) << r.info.type << " x" << r.info.count;

    // Every table entry but the aliases and packed formats maps back onto itself.
    for (GLenum f : kAllFormats) {
        // GL_RED comes back as GL_R8, and both packed formats come back as GL_RGBA8, whose
        // description they share.
        if (f == GL_RED || f == GL_R11F_G11F_B10F || f == GL_RGB9_E5)
            continue;
        EXPECT_EQ(internalFormatFor(internalFormatInfo(f)), f) << f;
    }

    // `pixel` is the format of client data and `single` the one-channel format of the same
    // component type. Integer formats need the _INTEGER variants in GL. Depth stays as it is, sRGB
    // drops to plain GL_R8, and the unsupported GL_RGB8 gives 0 for both.
    const struct
    {
        GLenum internal, pixel, single;
    } channels[] = { { GL_R32UI, GL_RED_INTEGER, GL_R32UI },
        { GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT32F }, { GL_RG16F, GL_RG, GL_R16F },
        { GL_RGBA16UI, GL_RGBA_INTEGER, GL_R16UI }, { GL_SRGB8_ALPHA8, GL_RGBA, GL_R8 },
        { GL_RGBA8I, GL_RGBA_INTEGER, GL_R8I }, { GL_RGB8, 0, 0 } };
    for (const auto& c : channels) {
        EXPECT_EQ(pixelFormat(internalFormatInfo(c.internal)), c.pixel) << c.internal;
        EXPECT_EQ(singleChannelFormat(c.internal), c.single) << c.internal;
    }

    OglTextureDesc big { 8192, 8192, 0, GL_RGBA32F };
    // 8192 * 8192 * 16 bytes is 1 GiB.
    EXPECT_EQ(textureByteSize(big), 1073741824ull);
    EXPECT_EQ(rowSize(big), 8192ull * 16);
    // 65536 * 65536 * 16 is 2 to the power of 36, so the product must be computed in 64 bits. The
    // mipmap flag is set, yet the size counts level 0 alone.
    OglTextureDesc huge { 65536, 65536, OglTextureDesc::Mipmaps, GL_RGBA32F };
    EXPECT_EQ(textureByteSize(huge), 68719476736ull);
    // The longer side decides: 1024 halves down to 1 in 11 levels, and 900 in 10 (900, 450, 225,
    // 112, 56, 28, 14, 7, 3, 1). Without the flag there is one level.
    const struct
    {
        uint32_t w, h, flags, levels;
    } levels[] = { { 1024, 256, OglTextureDesc::Mipmaps, 11 }, { 1024, 256, 0, 1 },
        { 1, 1, OglTextureDesc::Mipmaps, 1 }, { 3, 900, OglTextureDesc::Mipmaps, 10 } };
    for (const auto& l : levels)
        EXPECT_EQ(mipLevelCount(OglTextureDesc { l.w, l.h, l.flags, GL_RGBA8 }), l.levels) << l.w << "x" << l.h;
    EXPECT_EQ(levelCount(OglTextureDesc { 1024, 256, OglTextureDesc::Mipmaps, GL_RGBA8 }), 11u);
}

TEST_F(TextureTest, EveryFormatTakesPixelsInBothStorageKinds)
{
    for (GLenum format : kAllFormats) {
        for (uint32_t flags : { 0u, uint32_t(OglTextureDesc::Immutable) }) {
            SCOPED_TRACE(::testing::Message() << "format " << format << " flags " << flags);
            const OglTextureDesc desc { 4, 2, flags, format };
            // The byte value has no meaning. The pixels are not read back; only the size and
            // format of the resulting texture are checked.
            std::vector<uint8_t> pixels(textureByteSize(desc), 0x3c);
            OglTexture texture { createTexture(GL_TEXTURE_2D), desc };
            texture.setTextureData(pixels.data());
            glBindTexture(GL_TEXTURE_2D, texture.id);
            // Reads the description from the texture currently bound, which is why the bind comes
            // first.
            const OglTextureDesc bound = boundTextureDesc();
            EXPECT_EQ(bound.width, 4u);
            EXPECT_EQ(bound.height, 2u);
            // Immutable storage needs a sized format: the unsized alias is stored as GL_R8.
            const bool alias = format == GL_RED && (flags & OglTextureDesc::Immutable);
            EXPECT_EQ(bound.internalFormat, alias ? GLenum(GL_R8) : format);
            glBindTexture(GL_TEXTURE_2D, 0);
            glDeleteTextures(1, &texture.id);
        }
    }
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);
}

TEST_F(TextureTest, StorageLevelsAndMipmaps)
{
    // Acts on the bound texture. A level that was never defined has width 0, which is how the end
    // of a chain is detected.
    auto levelWidth = [](GLint level) {
        GLint w = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &w);
        return w;
    };
    // Also reads from the bound texture. Starting at -1 keeps a failed query from passing as a
    // real 0.
    auto parameter = [](GLenum name) {
        GLint v = -1;
        glGetTexParameteriv(GL_TEXTURE_2D, name, &v);
        return v;
    };

    // Mutable with mipmaps, no pixels: the whole chain exists, nothing computed, GL's max level untouched.
    OglTexture mutableChain { createTexture(GL_TEXTURE_2D), { 16, 4, OglTextureDesc::Mipmaps, GL_RGBA8 } };
    mutableChain.setTextureData();
    glBindTexture(GL_TEXTURE_2D, mutableChain.id);
    // The widths run 16, 8, 4, 2, 1 over levels 0 to 4, so level 5 must not exist. The height
    // reaches 1 earlier and stays there.
    EXPECT_EQ(levelWidth(0), 16);
    EXPECT_EQ(levelWidth(2), 4);
    EXPECT_EQ(levelWidth(4), 1);
    EXPECT_EQ(levelWidth(5), 0);
    // 1000 is GL's initial value, so creation did not set it.
    EXPECT_EQ(parameter(GL_TEXTURE_MAX_LEVEL), 1000);

    // Immutable, no mipmaps: one level and max level 0.
    OglTexture single { createTexture(GL_TEXTURE_2D), { 16, 4, OglTextureDesc::Immutable, GL_RGBA8 } };
    single.setTextureData();
    glBindTexture(GL_TEXTURE_2D, single.id);
    EXPECT_EQ(parameter(GL_TEXTURE_IMMUTABLE_LEVELS), 1);
    EXPECT_EQ(parameter(GL_TEXTURE_MAX_LEVEL), 0);

    // Immutable with mipmaps and pixels: the GPU computes the chain.
    const OglTextureDesc desc { 8, 8, OglTextureDesc::Mipmaps | OglTextureDesc::Immutable, GL_RGBA8 };
    // Holds level 0 only, 8 * 8 * 4 = 256 bytes; the smaller levels are left to be generated.
    std::vector<uint8_t> pixels(textureByteSize(desc));
    // With one colour everywhere, averaging gives that same colour on every level, so the expected
    // value is exact whatever filter the driver uses.
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = 200;
        pixels[i + 1] = 100;
        pixels[i + 2] = 50;
        pixels[i + 3] = 255;
    }
    OglTexture chain { createTexture(GL_TEXTURE_2D), desc };
    chain.setTextureData(pixels.data());
    glBindTexture(GL_TEXTURE_2D, chain.id);
    // 8, 4, 2, 1.
    EXPECT_EQ(parameter(GL_TEXTURE_IMMUTABLE_LEVELS), 4);
    uint8_t top[4] = { 0, 0, 0, 0 };
    // Level 3 is 1 x 1, so four bytes are enough.
    glGetTexImage(GL_TEXTURE_2D, 3, GL_RGBA, GL_UNSIGNED_BYTE, top);
    EXPECT_EQ((std::array<int, 4> { top[0], top[1], top[2], top[3] }), (std::array<int, 4> { 200, 100, 50, 255 }));

    // setData replaces level 0 and recomputes the chain.
    for (size_t i = 0; i < pixels.size(); i += 4)
        pixels[i] = 10;
    // Only red changes. Finding 10 in the smallest level proves that the chain was computed again
    // and not just level 0 replaced.
    chain.setData(pixels.data());
    glBindTexture(GL_TEXTURE_2D, chain.id);
    glGetTexImage(GL_TEXTURE_2D, 3, GL_RGBA, GL_UNSIGNED_BYTE, top);
    EXPECT_EQ(top[0], 10);
    glBindTexture(GL_TEXTURE_2D, 0);

    for (GLuint t : { mutableChain.id, single.id, chain.id })
        glDeleteTextures(1, &t);
}

// Each level of a mutable chain made without pixels takes what is drawn into it, also below an odd height
// (45 rows, then 22), from which a driver that lays the texture out from the first level given guesses a wrong
// base.
TEST_F(TextureTest, DrawnLevelsOfAMutableChainKeepTheirPixels)
{
    // The first size halves to 48 x 22 and 24 x 11 and so passes through odd heights; the second
    // stays even throughout.
    for (const auto& size : { std::array<uint32_t, 2> { 96, 45 }, std::array<uint32_t, 2> { 64, 32 } }) {
        SCOPED_TRACE(::testing::Message() << size[0] << " x " << size[1]);
        OglTexture chain { createTexture(GL_TEXTURE_2D), { size[0], size[1], OglTextureDesc::Mipmaps, GL_RGBA8 } };
        chain.setTextureData();
        GLuint framebuffer = 0;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        // Every level gets a red value of its own before any is read, so a level that overlaps
        // another would be found overwritten.
        for (GLint level = 0; level < 3; ++level) {
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, chain.id, level);
            ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE)) << level;
            glClearColor(float(level + 1) * 0.25f, 0.5f, 0.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        glBindTexture(GL_TEXTURE_2D, chain.id);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        for (GLint level = 0; level < 3; ++level) {
            std::vector<uint8_t> got(std::size_t(size[0] >> level) * (size[1] >> level) * 4);
            glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, got.data());
            // Clearing to (level + 1) * 0.25 gives about 64, 128 and 191, within 1 of the
            // multiples of 64. The first byte is red of the first pixel, and the third from the
            // end is green of the last, so both ends of the level are checked.
            EXPECT_NEAR(got[0], (level + 1) * 64, 1) << "level " << level;
            EXPECT_NEAR(got[got.size() - 3], 128, 1) << "level " << level;
        }
        glBindTexture(GL_TEXTURE_2D, 0);
        glDeleteTextures(1, &chain.id);
    }
}

TEST_F(TextureTest, UploadFromUnpackBuffer)
{
    OglTexture texture { createTexture(GL_TEXTURE_2D), { 2, 1, OglTextureDesc::Immutable, GL_RGBA8 } };
    // Allocates without pixels, so the bytes read back later can only come from the buffer.
    texture.setTextureData();
    const uint8_t data[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, buffer);
    glBufferData(GL_PIXEL_UNPACK_BUFFER, sizeof data, data, GL_STATIC_DRAW);
    // Takes its pixels from the start of the bound unpack buffer, which must hold a full level: 2
    // * 1 * 4 = 8 bytes.
    texture.setDataFromUnpackBuffer();
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    uint8_t back[8] = {};
    glBindTexture(GL_TEXTURE_2D, texture.id);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, back);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(std::vector<uint8_t>(back, back + 8), std::vector<uint8_t>(data, data + 8));
    glDeleteBuffers(1, &buffer);
    glDeleteTextures(1, &texture.id);
}

// Creation and client uploads while another user left an unpack buffer bound: a creation without pixels reads
// nothing (the buffer is too small for any of these textures, so reading it would fail in GL), given pixels
// come from client memory, and the buffer stays bound afterwards.
TEST_F(TextureTest, BoundUnpackBufferIsSetAsideForClientUploads)
{
    // Four bytes, against the 32 that a 4 x 2 RGBA8 level needs.
    const uint8_t foreign[4] = { 9, 9, 9, 9 };
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, buffer);
    glBufferData(GL_PIXEL_UNPACK_BUFFER, sizeof foreign, foreign, GL_STATIC_DRAW);
    std::vector<uint8_t> client(4 * 2 * 4);
    // Runs from 1 to 218 without wrapping, so all 32 bytes differ and a shifted or partial upload
    // is noticed.
    for (size_t i = 0; i < client.size(); ++i)
        client[i] = uint8_t(i * 7 + 1);
    // Reads level 0 into client memory and leaves no texture bound.
    auto level0 = [](GLuint texture) {
        std::vector<uint8_t> back(4 * 2 * 4);
        glBindTexture(GL_TEXTURE_2D, texture);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, back.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        return back;
    };
    // All four combinations of storage kind and mipmaps, as each may be created along a different
    // path.
    const uint32_t kFlags[] = { 0u, OglTextureDesc::Mipmaps, OglTextureDesc::Immutable,
        OglTextureDesc::Immutable | OglTextureDesc::Mipmaps };
    for (uint32_t flags : kFlags) {
        for (bool withPixels : { false, true }) {
            SCOPED_TRACE(::testing::Message() << "flags " << flags << (withPixels ? " with pixels" : " without"));
            const OglTexture texture { createTexture(GL_TEXTURE_2D), { 4, 2, flags, GL_RGBA8 } };
            texture.setTextureData(withPixels ? client.data() : nullptr);
            // Checked right after creation, so an error from reading the small buffer is tied to
            // this step and not to the queries that follow.
            EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
            GLint bound = 0;
            glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &bound);
            // Setting the buffer aside must be undone, or its other user would go on without it.
            EXPECT_EQ(GLuint(bound), buffer);
            if (withPixels) {
                EXPECT_EQ(level0(texture.id), client);
            } else {
                // A later client upload replaces level 0 with the client's bytes.
                texture.setData(client.data());
                EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
                EXPECT_EQ(level0(texture.id), client);
            }
            glDeleteTextures(1, &texture.id);
        }
    }
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    glDeleteBuffers(1, &buffer);
}

TEST_F(TextureTest, AutoTextureHandsOwnershipOver)
{
    const OglTextureDesc desc { 4, 4, OglTextureDesc::Immutable, GL_RGBA8 };
    GLuint first = 0, second = 0;
    {
        OglAutoTexture a = OglAutoTexture::create(desc);
        OglAutoTexture b = OglAutoTexture::create(desc);
        first = a.id();
        second = b.id();
        // Both must be live textures first, otherwise the later checks for deletion would prove
        // nothing.
        ASSERT_TRUE(isTexture(first) && isTexture(second));

        b = a; // b's own texture goes, b owns a's, a keeps a view
        EXPECT_FALSE(isTexture(second));
        EXPECT_EQ(b.id(), first);
        EXPECT_TRUE(b.isOwned());
        EXPECT_FALSE(a.isOwned());
        EXPECT_EQ(a.id(), first);

        OglAutoTexture view = a; // a copy of a view owns nothing
        b = view; // same name: nothing deleted, b stays the owner
        EXPECT_TRUE(isTexture(first));
        EXPECT_TRUE(b.isOwned());

        a.reset(); // a view's reset deletes nothing
        EXPECT_TRUE(isTexture(first));
        // An empty handle counts as owner, although there is nothing for it to delete.
        EXPECT_TRUE(a.isOwned());
        EXPECT_EQ(a.id(), 0u);

        // Through a QVariant, as queued invocations carry it.
        registerOglAutoTextureMetaType();
        EXPECT_EQ(QMetaType::type("OglUtils::OglAutoTexture"), qMetaTypeId<OglAutoTexture>());
        // fromValue() copies b into the variant. The copy takes ownership even though its source
        // is passed as const, leaving b a view.
        QVariant carried = QVariant::fromValue(b);
        EXPECT_FALSE(b.isOwned());
        OglAutoTexture received = carried.value<OglAutoTexture>();
        // By now the received handle has taken the texture from the variant, so clearing the
        // variant must not delete it.
        carried = QVariant();
        EXPECT_TRUE(isTexture(first));
        EXPECT_TRUE(received.isOwned());
        EXPECT_EQ(received.desc(), desc);
    }
    // Several handles to this name ended with the block. The last owner, `received`, had to delete
    // the texture, while the views left it alone.
    EXPECT_FALSE(isTexture(first));

    using Unique = OglSmartTexture<OglSmartCreationDefaultPolicy, OglSmartCopyDisabledPolicy>;
    static_assert(!std::is_copy_constructible<Unique>::value, "owning handle must not copy");
    GLuint name = 0;
    {
        Unique u = Unique::create(desc);
        name = u.id();
        // A move is the one way to pass on a handle that cannot be copied. It empties the source,
        // so the name is deleted once, when `moved` ends.
        Unique moved = std::move(u);
        EXPECT_EQ(u.id(), 0u);
        EXPECT_TRUE(isTexture(name));
    }
    EXPECT_FALSE(isTexture(name));
}

TEST_F(TextureTest, SparsePageSizesWithoutTheExtensionAreZero)
{
    // A precondition of the test: it describes contexts without sparse textures and stops at once
    // on one that has them.
    ASSERT_FALSE(glCapabilities().sparseTexture);
    EXPECT_EQ(sparsePageSize(GL_RGBA8), std::make_pair(0, 0));
    EXPECT_EQ(sparsePageSize(GL_RGBA8UI), std::make_pair(0, 0));
}
