/*
 * Checks that image surfaces survive the trip into GL textures and back without a changed byte.
 * The tests mostly follow one path: makeSurface allocates a surface and fills it with a known
 * pattern, textureFromSurface uploads it, one of the read-back calls fetches it again, and the
 * bytes are compared. Row order is the recurring theme, because GL counts rows from the bottom
 * while a surface's row 0 is its top. Other tests feed in formats that cannot be read, or leave
 * odd pixel-store state behind, and check both the result and the state afterwards.
 */
#include "oglutils/src/ImageSurfaceGL.h"

#include "TransferTools.h"
#include "image/src/QImageConversion.h"
#include "testsupport/src/GlTestContext.h"

#include <QDir>
#include <QImage>
#include <cstring>
#include <utility>

namespace Qvx::TransferTest {

using namespace Qvx::Image;
using OglUtils::OglTexture;

namespace {

// Collects Qt's messages while alive: the debug streams of the log manager end there.
class QtMessages
{
public:
    QtMessages()
    {
        // The list outlives each collector, so messages left by an earlier one are dropped before
        // the handler goes in. Two collectors alive at once would share and clear the same list.
        lines().clear();
        previous_ = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& text) { lines().push_back(text); });
    }
    // Puts back the handler that was installed before, so later tests log as usual. Collectors
    // that overlap would have to end in reverse order for this to hold.
    ~QtMessages() { qInstallMessageHandler(previous_); }
    // Static because Qt takes a plain function pointer as handler: the lambda can capture nothing
    // and must reach the list without an object.
    static std::vector<QString>& lines()
    {
        static std::vector<QString> collected;
        return collected;
    }
    // Matches a part of a line, since the logger may put its own text around the message.
    bool contains(const QString& part) const
    {
        for (const QString& l : lines())
            if (l.contains(part))
                return true;
        return false;
    }

private:
    QtMessageHandler previous_ = nullptr;
};

// Distinct, exactly representable values for every component: bytes, shorts, halves and floats alike.
void fill(Surface& s)
{
    // The pattern is written component by component, so a swapped channel, a shifted row or a
    // wrong stride changes the bytes that the tests compare.
    const int channels = channelCount(s.format());
    const PixelFormat component = componentType(s.format());
    for (int32_t y = 0; y < s.height(); ++y)
        for (int32_t x = 0; x < s.width(); ++x)
            for (int c = 0; c < channels; ++c) {
                // A running number that starts at 1 and ignores padding: in a 5 pixel wide RGBA
                // surface, channel 0 of pixel (2, 1) gets (1 * 5 + 2) * 4 + 0 + 1 = 29.
                const int v = (y * s.width() + x) * channels + c + 1;
                uint8_t* p = s.row(y) + (x * channels + c) * bytesPerChannel(s.format());
                switch (component) {
                // Bytes wrap at 256, so v = 7 gives 259 and is stored as 3. As 37 is odd, values
                // repeat only after 256 components; a 13 x 7 RGBA8 surface has 364 and does
                // repeat.
                case LUM8:
                    *p = uint8_t(v * 37);
                    break;
                case LUM16: {
                    // Wraps at 65536 in the same way: v = 24 gives 65544, stored as 8.
                    const uint16_t w = uint16_t(v * 2731);
                    std::memcpy(p, &w, 2);
                    break;
                }
                case LUM16F: {
                    // Steps of one eighth are exact in a half float up to v = 2048, far above the
                    // component counts used here; the 48 components of a 3 x 4 RGBA16F surface end
                    // at 6.0.
                    const uint16_t h = floatToHalf(float(v) / 8.f);
                    std::memcpy(p, &h, 2);
                    break;
                }
                default: {
                    // Starts at -2.63 and passes 1 at the eleventh component, so a transfer that
                    // clamps to 0..1 would be noticed.
                    const float f = float(v) * 0.37f - 3.f;
                    std::memcpy(p, &f, 4);
                    break;
                }
                }
            }
}

// Builds a filled surface whose rows are `padding` bytes longer than the tight pitch. The sign is
// turned after the padding is added: RGBA8, 7 wide, padding 3 gives 28 + 3 = 31, and -31 when
// bottom-up. A negative pitch puts row 0 last in memory, while row(y) still counts from the top.
Surface makeSurface(int32_t w, int32_t h, PixelFormat f, int64_t padding = 0, bool bottomUp = false)
{
    SurfaceDescriptor d(w, h, f);
    d.pitch = rowPitch(w, f) + padding;
    if (bottomUp)
        d.pitch = -d.pitch;
    Surface s = Surface::allocate(d, 64);
    fill(s);
    return s;
}

// Pixel (x, y) of `a` against pixel (x, y') of `b`, for the first `channels` channels of both.
bool samePixels(const Surface& a, const Surface& b, bool reversed, int channels, std::string* where)
{
    // The component size is taken from `a` and used for `b` too, so both formats must have
    // components of the same size. Their channel counts may differ, which is why each side steps
    // by its own.
    const int pa = bytesPerPixel(a.format()) / channelCount(a.format());
    const int ca = channelCount(a.format()), cb = channelCount(b.format());
    for (int32_t y = 0; y < a.height(); ++y) {
        // With five rows and `reversed` set, row 0 of `a` is held against row 4 of `b`.
        const int32_t yb = reversed ? a.height() - 1 - y : y;
        for (int32_t x = 0; x < a.width(); ++x)
            if (std::memcmp(a.row(y) + x * ca * pa, b.row(yb) + x * cb * pa, size_t(channels * pa)) != 0) {
                *where = "pixel " + std::to_string(x) + ", " + std::to_string(y);
                // Stops at the first difference, so `where` names that pixel in coordinates of
                // `a`; it is left alone when all pixels match.
                return false;
            }
    }
    return true;
}

} // namespace

using SurfaceGLTest = GlTransferTest;

// Sends each format up and down again, with tight and padded rows, both row directions, and with
// and without the flip. Both read-back calls, surfaceFromGLTexture and assignFromTexture, are
// compared with the same source.
TEST_F(SurfaceGLTest, RoundTripsAreExactForEveryComponentType)
{
    struct Case
    {
        PixelFormat format;
        int32_t width, height;
        // Bytes added to each row beyond the tight pitch.
        int64_t padding;
        bool bottomUp;
        uint32_t flags;
        GLenum internalFormat;
        PixelFormat readBack;
    };
    const Case cases[] = {
        { LUM8, 3, 2, 0, false, TFS_Flip, GL_R8, LUM8 }, // row of 3 bytes: copied to the unpack alignment
        { LUM8, 3, 2, 1, false, TFS_Flip, GL_R8, LUM8 }, // already aligned: uploaded in place
        { LUMA8, 5, 3, 0, false, 0, GL_RG8, LUMA8 },
        { RGBA8, 7, 5, 0, false, TFS_Flip, GL_RGBA8, RGBA8 },
        { RGBA8, 7, 5, 0, true, TFS_Flip, GL_RGBA8, RGBA8 }, // bottom-up with flip: no copy
        { RGBA8, 7, 5, 3, true, 0, GL_RGBA8, RGBA8 },
        { LUM16, 5, 4, 0, false, TFS_Flip, GL_R16, LUM16 },
        { LUMA16, 3, 3, 0, false, 0, GL_RG16, LUMA16 },
        { RGBA16, 6, 3, 2, false, TFS_Flip, GL_RGBA16, RGBA16 },
        { LUM16F, 5, 2, 0, false, TFS_Flip, GL_R16F, LUM16F },
        { RGBA16F, 3, 4, 0, true, 0, GL_RGBA16F, RGBA16F },
        { LUM32F, 3, 3, 0, false, TFS_Flip, GL_R32F, LUM32F },
        { LUMA32F, 4, 2, 0, false, 0, GL_RG32F, LUMA32F },
        { RGBA32F, 5, 5, 4, false, TFS_Flip, GL_RGBA32F, RGBA32F },
    };
    for (const Case& c : cases) {
        // Names the case in every failure message below, since all cases share the same checks.
        SCOPED_TRACE(testing::Message() << "format " << c.format << " " << c.width << "x" << c.height << " padding "
                                        << c.padding << (c.bottomUp ? " bottom-up" : "") << " flags " << c.flags);
        const Surface source = makeSurface(c.width, c.height, c.format, c.padding, c.bottomUp);
        const OglTexture texture = textureFromSurface(source, c.flags);
        // Fatal on failure, as the checks that follow would read from texture 0.
        ASSERT_NE(texture.id, 0u);
        EXPECT_EQ(texture.desc.internalFormat, c.internalFormat);
        EXPECT_EQ(texture.desc.width, uint32_t(c.width));
        GLint bound = -1;
        // The upload has to leave no texture bound, or later GL calls could change this one by
        // accident.
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(bound, 0);

        // Read-back row 0 is the texture's top row, which holds the surface's first row only after a flip.
        const bool reversed = (c.flags & TFS_Flip) == 0;
        Surface back;
        ASSERT_TRUE(surfaceFromGLTexture(texture, back, 0));
        EXPECT_EQ(back.format(), c.readBack);
        // Read-back surfaces are bottom-up: GL delivers its lowest row first, and the negative
        // pitch makes that first block of memory the surface's last row, so no rows need to be
        // swapped.
        EXPECT_LT(back.pitch(), 0);
        std::string where;
        EXPECT_TRUE(samePixels(source, back, reversed, channelCount(c.format), &where)) << where;

        Surface assigned;
        assignFromTexture(assigned, texture);
        // Tight as well as bottom-up: a 7 pixel wide RGBA8 texture gives -28, even if the source
        // rows were padded.
        EXPECT_EQ(assigned.pitch(), -rowPitch(c.width, c.readBack));
        EXPECT_TRUE(samePixels(source, assigned, reversed, channelCount(c.format), &where)) << where;
        glDeleteTextures(1, &texture.id);
    }
}

// Compares channel by channel, because source and read-back differ here in channel order, in
// channel count or in both.
TEST_F(SurfaceGLTest, ColourOrderAndThreeChannelSurfaces)
{
    // Blue-first surfaces upload with their own order and read back as RGBA; three channels gain alpha 1.
    struct Case
    {
        PixelFormat format;
        GLenum internalFormat;
    };
    for (const Case c : { Case { BGRA8, GL_RGBA8 }, Case { BGR8, GL_RGBA8 }, Case { RGB8, GL_RGBA8 },
             Case { RGB16, GL_RGBA16 }, Case { RGB16F, GL_RGBA16F }, Case { RGB32F, GL_RGBA32F } }) {
        SCOPED_TRACE(testing::Message() << "format " << c.format);
        const Surface source = makeSurface(5, 3, c.format);
        const OglTexture texture = textureFromSurface(source, TFS_Flip);
        EXPECT_EQ(texture.desc.internalFormat, c.internalFormat);
        Surface back;
        ASSERT_TRUE(surfaceFromGLTexture(texture, back));
        // Bytes per component and channels per pixel of the source. The read-back has the same
        // component size but four channels, hence the fixed step of 4 * pa below.
        const int pa = bytesPerChannel(c.format);
        const int ca = channelCount(c.format);
        const bool blueFirst = isBgr(c.format);
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 5; ++x) {
                const uint8_t* s = source.row(y) + x * ca * pa;
                const uint8_t* b = back.row(y) + x * 4 * pa;
                for (int ch = 0; ch < 3; ++ch) {
                    // Read-back channel 0 is red, which a blue-first source keeps at index 2;
                    // green stays at 1, and blue comes from 0.
                    const int from = blueFirst ? 2 - ch : ch;
                    EXPECT_EQ(std::memcmp(s + from * pa, b + ch * pa, size_t(pa)), 0) << x << "," << y << " " << ch;
                }
                // Of these formats only BGRA8 brings its own alpha, which must survive. The others
                // get the value that stands for 1 in their component type: 255, 65535, the half
                // float 1 or the float 1.
                if (ca == 4) {
                    EXPECT_EQ(std::memcmp(s + 3 * pa, b + 3 * pa, size_t(pa)), 0);
                } else if (pa == 1) {
                    EXPECT_EQ(b[3], 255);
                } else if (c.format == RGB16) {
                    EXPECT_EQ(reinterpret_cast<const uint16_t*>(b)[3], 65535);
                } else if (c.format == RGB16F) {
                    EXPECT_EQ(reinterpret_cast<const uint16_t*>(b)[3], floatToHalf(1.f));
                } else {
                    EXPECT_EQ(reinterpret_cast<const float*>(b)[3], 1.f);
                }
            }
        glDeleteTextures(1, &texture.id);
    }

    // A texture stored with three channels reads back as four, alpha 1.
    GLuint rgb = 0;
    glGenTextures(1, &rgb);
    glBindTexture(GL_TEXTURE_2D, rgb);
    const uint8_t texels[2 * 2 * 3] = { 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120 };
    // Rows are 2 * 3 = 6 bytes. With the default alignment of 4, GL would look for the second row
    // at byte 8 and read up to byte 14 of a 12 byte array.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, 2, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, texels);
    // Back to GL's default, which the rest of the test counts on.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    // The texture was made by plain GL calls, so its size and internal format are described by
    // hand to match the glTexImage2D call above.
    const OglTexture texture { rgb, { 2, 2, 0, GL_RGB8 } };
    Surface back;
    ASSERT_TRUE(surfaceFromGLTexture(texture, back));
    EXPECT_EQ(back.format(), RGBA8);
    // The pixels have a fourth channel, but the texture stores no alpha, so the surface is marked
    // as having none.
    EXPECT_EQ(back.alphaFormat(), None);
    // Row 0 of the surface is GL row 1.
    const uint8_t expectedTop[8] = { 70, 80, 90, 255, 100, 110, 120, 255 };
    EXPECT_EQ(std::memcmp(back.row(0), expectedTop, 8), 0);
    Surface assigned;
    assignFromTexture(assigned, texture);
    EXPECT_EQ(std::memcmp(assigned.row(0), expectedTop, 8), 0);
    glDeleteTextures(1, &rgb);
}

// Covers what a read-back says about itself: pixel format, alpha kind, colour space and the size
// of the chosen level. It also covers which internal format an upload picks when sRGB is asked
// for.
TEST_F(SurfaceGLTest, ReadBackDescriptorsAndLevels)
{
    struct Case
    {
        GLenum internalFormat;
        PixelFormat format;
        AlphaFormat alpha;
        ColorSpace space;
    };
    for (const Case c : { Case { GL_RGBA8, RGBA8, Straight, Linear }, Case { GL_SRGB8_ALPHA8, RGBA8, Straight, Srgb },
             Case { GL_R16F, LUM16F, None, Linear }, Case { GL_RG32F, LUMA32F, Straight, Linear } }) {
        // The texels are never filled, as only the descriptor of the read-back is checked.
        OglUtils::OglAutoTexture texture = OglUtils::OglAutoTexture::create({ 5, 3, 0, c.internalFormat });
        Surface back;
        ASSERT_TRUE(surfaceFromGLTexture(texture.texture(), back));
        EXPECT_EQ(back.format(), c.format) << c.internalFormat;
        EXPECT_EQ(back.alphaFormat(), c.alpha) << c.internalFormat;
        EXPECT_EQ(back.colorSpace(), c.space) << c.internalFormat;
        EXPECT_EQ(pixelFormatForGlInternalFormat(c.internalFormat), c.format);
    }

    const Surface source = makeSurface(5, 3, RGBA8);
    const OglTexture texture = textureFromSurface(source, TFS_Mipmaps);
    EXPECT_TRUE(texture.desc.hasMipmaps());
    // Each level halves the size, rounding down but not below 1, so 5 x 3 is followed by 2 x 1 and
    // 1 x 1. That chain ends at level 2; level 3 is expected to come back as 1 x 1 too.
    for (const auto& level : { std::pair<int, QSize> { 0, QSize(5, 3) }, { 1, QSize(2, 1) }, { 3, QSize(1, 1) } }) {
        Surface back;
        ASSERT_TRUE(surfaceFromGLTexture(texture, back, level.first));
        EXPECT_EQ(back.size(), level.second) << "level " << level.first;
    }
    GLint active = 0;
    // Another unit is made active on purpose: the read-back switches to unit 0 and leaves it
    // active, it does not return to unit 3. Callers that work on another unit must select it
    // again.
    glActiveTexture(GL_TEXTURE3);
    Surface back;
    surfaceFromGLTexture(texture, back);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(active, GL_TEXTURE0);
    glDeleteTextures(1, &texture.id);

    // sRGB storage only for 8-bit RGBA.
    EXPECT_EQ(textureDescFor(makeSurface(2, 2, RGBA16F)).internalFormat, GLenum(GL_RGBA16F));
    const OglTexture srgb = textureFromSurface(makeSurface(2, 2, RGBA8), TFS_Srgb | TFS_Finish);
    EXPECT_EQ(srgb.desc.internalFormat, GLenum(GL_SRGB8_ALPHA8));
    const OglTexture half = textureFromSurface(makeSurface(2, 2, RGBA16F), TFS_Srgb);
    EXPECT_EQ(half.desc.internalFormat, GLenum(GL_RGBA16F));
    glDeleteTextures(1, &srgb.id);
    glDeleteTextures(1, &half.id);
}

TEST_F(SurfaceGLTest, UnsupportedFormatsAreRefusedWithALogLine)
{
    // Must exist before the first refused call, since the line counts below cover everything
    // logged from here on.
    QtMessages messages;
    OglUtils::OglAutoTexture depth = OglUtils::OglAutoTexture::create({ 4, 4, 0, GL_DEPTH_COMPONENT32F });
    Surface kept = makeSurface(2, 2, LUM8);
    // Remembered to show that a refused read-back leaves the caller's surface alone, with the same
    // memory and size, rather than emptying or reallocating it.
    uint8_t* before = kept.data();
    EXPECT_FALSE(surfaceFromGLTexture(depth.texture(), kept));
    EXPECT_EQ(kept.data(), before);
    EXPECT_EQ(kept.width(), 2);
    EXPECT_TRUE(messages.contains(
        QStringLiteral("Unsupported gl format %1 in Qvx::Image::surfaceFromGLTexture").arg(GL_DEPTH_COMPONENT32F)));
    EXPECT_TRUE(messages.contains(QStringLiteral("[SurfaceGL]")));

    Surface assigned;
    // Starting from an empty surface, a refused assignment is seen from the result: unknown format
    // and no data.
    assignFromTexture(assigned, depth.texture());
    EXPECT_EQ(assigned.format(), UNKNOWN);
    EXPECT_FALSE(assigned.hasData());

    // A surface of unknown format, or one without pixels, makes no texture.
    EXPECT_EQ(textureFromSurface(Surface()).id, 0u);
    // Counts all lines since the collector was made, over the three refused calls together.
    EXPECT_EQ(messages.lines().size(), 2u);

    // A surface smaller than the texture is not written past its end.
    Surface small = makeSurface(2, 2, RGBA8);
    // The texture needs 8 * 8 * 4 = 256 bytes and the surface has 2 * 2 * 4 = 16, so the read must
    // be refused before GL writes anything. The refusal adds exactly one line.
    OglUtils::OglAutoTexture large = OglUtils::OglAutoTexture::create({ 8, 8, 0, GL_RGBA8 });
    EXPECT_FALSE(readFromTexture(small, large.id()));
    EXPECT_EQ(messages.lines().size(), 3u);
}

// Transfers must neither depend on the pixel-store settings and buffer bindings they find nor
// change them for the caller. The first half does this for uploads, the second for reads, using
// the texture uploaded in the first.
TEST_F(SurfaceGLTest, TransfersIgnoreThePixelStateInForce)
{
    // Someone left odd unpack settings and an unpack buffer bound: the upload still reads the surface.
    GLuint unpack = 0;
    glGenBuffers(1, &unpack);
    // With an unpack buffer bound, GL takes the pixel pointer as an offset into that buffer, so an
    // upload that left it bound would not read the surface at all.
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, unpack);
    glBufferData(GL_PIXEL_UNPACK_BUFFER, 4, nullptr, GL_STREAM_DRAW);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
    // Taken literally, this would make GL look for each row 17 pixels after the last, though the
    // surface is 3 pixels wide.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 17);
    const Surface source = makeSurface(3, 2, LUM8);
    const OglTexture texture = textureFromSurface(source, TFS_Flip);
    GLint unpackAlignment = 0, rowLength = 0, unpackBound = 0;
    // The caller's own odd values must be in force again, not GL's defaults.
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpackAlignment);
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength);
    glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &unpackBound);
    EXPECT_EQ(unpackAlignment, 8);
    EXPECT_EQ(rowLength, 17);
    EXPECT_EQ(GLuint(unpackBound), unpack);
    // Clears up the odd state by hand, so that it does not leak into the second half or into other
    // tests.
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glDeleteBuffers(1, &unpack);

    // Someone left a pack alignment of 8 and a pack buffer bound: rows of 3 bytes must still land tight, in
    // client memory, and nothing past the surface may be touched.
    GLuint pack = 0;
    glGenBuffers(1, &pack);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, pack);
    glBufferData(GL_PIXEL_PACK_BUFFER, 64, nullptr, GL_STREAM_READ);
    // With this alignment GL would place the second row at byte 8 instead of 3, outside the 6
    // bytes of the surface.
    glPixelStorei(GL_PACK_ALIGNMENT, 8);
    // Six bytes for the surface, then 16 guard bytes. 0xEE is 238, a value the source lacks: its
    // six bytes run from 37 to 222.
    std::vector<uint8_t> memory(6 + 16, 0xEE);
    SurfaceDescriptor d(3, 2, LUM8);
    Surface wrapped = Surface::wrap(memory.data(), d);
    ASSERT_TRUE(readFromTexture(wrapped, texture.id));
    EXPECT_TRUE(std::all_of(memory.begin() + 6, memory.end(), [](uint8_t b) { return b == 0xEE; }));
    std::string where;
    // Top-down surface: row 0 receives GL row 0, the surface's last row after the flip.
    EXPECT_TRUE(samePixels(source, wrapped, true, 1, &where)) << where;

    // A stride of whole pixels wider than the row, and one that is no whole number of pixels.
    for (const int64_t pitch : { int64_t(5), int64_t(-7) }) {
        std::vector<uint8_t> padded(size_t(std::abs(pitch)) * 2, 0xEE);
        d.pitch = pitch;
        // For a negative pitch the pointer must name row 0, which is the last row in memory: with
        // -7 it is byte 7, and row 1 is then byte 0.
        Surface view = Surface::wrap(padded.data() + (pitch < 0 ? -pitch : 0), d);
        ASSERT_TRUE(readFromTexture(view, texture.id));
        // GL row 0 always lands first in memory. Top-down that is the view's row 0, so the rows
        // come out reversed against the source; bottom-up it is the view's last row, and they
        // match directly.
        EXPECT_TRUE(samePixels(source, view, pitch > 0, 1, &where)) << "pitch " << pitch << " " << where;
        // Byte 3 is the first one after the 3 pixels of the row that lies first in memory, for
        // either sign of the pitch.
        EXPECT_EQ(padded[3], 0xEE) << "padding untouched";
    }

    GLint alignment = 0, bound = 0;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &bound);
    EXPECT_EQ(alignment, 8);
    EXPECT_EQ(GLuint(bound), pack);
    // Returns to GL's defaults only after the checks above have seen the caller's values.
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glDeleteBuffers(1, &pack);
    glDeleteTextures(1, &texture.id);
}

// Lets an outside program judge the round trip as well, so that a mistake shared by the surface
// helpers and the comparison code here does not go unnoticed. It needs ImageMagick's compare tool
// on the path.
TEST_F(SurfaceGLTest, ImageMagickFindsNoDifferenceAfterARoundTrip)
{
    const QString dir = testTempDir() + QStringLiteral("/surface-png");
    QDir().mkpath(dir);
    struct Case
    {
        const char* name;
        PixelFormat format;
    };
    for (const Case c :
        { Case { "rgba8", RGBA8 }, Case { "lum8", LUM8 }, Case { "bgra8", BGRA8 }, Case { "rgba16", RGBA16 } }) {
        Surface source = makeSurface(13, 7, c.format);
        // Opaque, straight pixels so the PNG writer keeps every colour value as it is.
        for (int32_t y = 0; y < 7 && hasAlpha(c.format); ++y)
            for (int32_t x = 0; x < 13; ++x) {
                uint8_t* p = source.row(y) + x * bytesPerPixel(c.format);
                if (c.format == RGBA16)
                    reinterpret_cast<uint16_t*>(p)[3] = 65535;
                else
                    p[3] = 255;
            }
        const OglTexture texture = textureFromSurface(source, TFS_Flip);
        Surface back;
        ASSERT_TRUE(surfaceFromGLTexture(texture, back));
        glDeleteTextures(1, &texture.id);

        // Both images go through the same conversion, so whatever it does applies to source and
        // read-back alike. The 16-bit case is copied row by row at 8 bytes a pixel; row(y) hides
        // that the read-back is bottom-up.
        const auto toImage = [&](const Surface& s) {
            if (c.format != RGBA16)
                return qimageFromSurface(s);
            QImage image(s.width(), s.height(), QImage::Format_RGBA64);
            for (int32_t y = 0; y < s.height(); ++y)
                std::memcpy(image.scanLine(y), s.row(y), size_t(s.width()) * 8);
            return image;
        };
        const QString a = dir + "/" + c.name + "-source.png", b = dir + "/" + c.name + "-back.png";
        ASSERT_TRUE(toImage(source).save(a));
        ASSERT_TRUE(toImage(back).save(b));
        std::string output;
        // The AE metric is the number of differing pixels, and null: discards the difference
        // image. The exit code shows that the tool ran and found the images alike, the printed 0
        // that not one pixel differs.
        const int code
            = runTool("compare -metric AE '" + a.toStdString() + "' '" + b.toStdString() + "' null:", &output);
        EXPECT_EQ(code, 0) << c.name << ": " << output;
        EXPECT_EQ(output, "0") << c.name;
    }
}

} // namespace Qvx::TransferTest
