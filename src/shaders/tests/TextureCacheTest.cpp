/*
 * Checks the texture cache by making textures through its functions and reading sizes, formats and
 * texels back from GL. The cache is reached through free functions and so is shared between tests;
 * the fixture releases it after each one. Many checks turn on lifetime: an entry can be found only
 * while someone holds the texture, so the tests keep handles in local variables and drop them on
 * purpose. Equal handles mean a request was served from the cache, and the created flag tells the
 * same from the other side. One test needs no GL and runs a Python script on the blue noise image
 * instead.
 */
#include "shaders/src/TextureCache.h"

#include "archive/src/FileSystemArchive.h"
#include "oglutils/src/ImageSurfaceGL.h"
#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglInclude.h"
#include "resources/src/ResourceImage.h"
#include "testsupport/src/GlTestContext.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <set>
#include <vector>

namespace Qvx::ShadersTest {

namespace OGL = Qvx::OGLHelpers;

namespace {

class TextureCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!context.isValid())
            GTEST_SKIP() << context.error().toStdString();
        ASSERT_TRUE(OglUtils::initializeGl());
    }
    void TearDown() override
    {
        // Without this, an entry still held in the cache could carry over and change what the next
        // test sees as created. It runs in TearDown because the context member still exists here.
        if (context.isValid())
            OGL::releaseTextureCache();
    }

    GLint levelParameter(GLuint texture, int level, GLenum name)
    {
        // GL leaves the value untouched when the query fails, so -1 comes back and cannot pass for
        // a real size or format.
        GLint value = -1;
        glBindTexture(GL_TEXTURE_2D, texture);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, name, &value);
        glBindTexture(GL_TEXTURE_2D, 0);
        return value;
    }
    template <typename T> std::vector<T> read(GLuint texture, int level, GLenum format, GLenum type, size_t count)
    {
        // The count is in components, not texels, and must cover the whole level: a 16 x 16 RGBA
        // level needs 16 x 16 x 4 = 1024.
        std::vector<T> texels(count);
        glBindTexture(GL_TEXTURE_2D, texture);
        // GL's default alignment of 4 pads rows of one- and two-byte texels to a multiple of four
        // bytes, which would not match a tightly packed vector. The default is put back after the
        // read.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, level, format, type, texels.data());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glBindTexture(GL_TEXTURE_2D, 0);
        return texels;
    }
    // Every texel of a 16 x 16 RGBA16 texture, checked to be the same; returns it.
    std::array<uint16_t, 4> uniformTexel(const OGL::SharedTexture& texture)
    {
        EXPECT_EQ(levelParameter(texture->id(), 0, GL_TEXTURE_WIDTH), 16);
        EXPECT_EQ(levelParameter(texture->id(), 0, GL_TEXTURE_HEIGHT), 16);
        EXPECT_EQ(levelParameter(texture->id(), 0, GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA16);
        const auto texels = read<uint16_t>(texture->id(), 0, GL_RGBA, GL_UNSIGNED_SHORT, 16 * 16 * 4);
        const std::array<uint16_t, 4> first = { texels[0], texels[1], texels[2], texels[3] };
        // Compares each component with the same component of the first texel: index 5 is the
        // second texel's green, so it is checked against first[1].
        for (size_t i = 0; i < texels.size(); ++i)
            EXPECT_EQ(texels[i], first[i % 4]) << i;
        return first;
    }

    GlTestContext context;
};

} // namespace

TEST_F(TextureCacheTest, DefaultTexturesAreMadeOnceByKind)
{
    // Indexed by kind, 0 to 4. The value 32768 is one half in 16 bits: 0.5 x 65535 + 0.5 = 32768.
    const std::array<uint16_t, 4> expected[] = {
        { 32768, 32768, 65535, 65535 },
        { 65535, 65535, 65535, 65535 },
        { 0, 0, 0, 65535 },
        { 0, 0, 0, 0 },
        { 32768, 32768, 32768, 65535 },
    };
    for (int kind = 0; kind < 5; ++kind) {
        const OGL::SharedTexture texture = OGL::defaultTexture(kind);
        ASSERT_FALSE(texture.isNull()) << kind;
        EXPECT_EQ(uniformTexel(texture), expected[kind]) << kind;
        EXPECT_EQ(OGL::defaultTexture(kind), texture) << kind;
        // The key is the prefix followed by the kind, as in "DefaultTexture0". The local handle
        // keeps the entry alive for this lookup.
        EXPECT_EQ(OGL::findTexture("DefaultTexture" + QByteArray::number(kind)), texture);
    }
    // Kinds 0 to 6 give textures in these tests, and these two values lie just outside that range.
    EXPECT_TRUE(OGL::defaultTexture(7).isNull());
    EXPECT_TRUE(OGL::defaultTexture(-1).isNull());

    // The empty texture: storage for the whole chain, immutable, nothing committed or uploaded.
    const OGL::SharedTexture empty = OGL::defaultTexture(6);
    ASSERT_FALSE(empty.isNull());
    EXPECT_EQ(levelParameter(empty->id(), 0, GL_TEXTURE_WIDTH), 1024);
    EXPECT_EQ(levelParameter(empty->id(), 0, GL_TEXTURE_INTERNAL_FORMAT), GL_R8);
    GLint immutable = 0, levels = 0;
    glBindTexture(GL_TEXTURE_2D, empty->id());
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_IMMUTABLE_FORMAT, &immutable);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_IMMUTABLE_LEVELS, &levels);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(immutable, GL_TRUE);
    // A full chain from 1024 down to 1 has 11 levels, 0 to 10, since 1024 >> 10 is 1.
    EXPECT_EQ(levels, 11);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The blue noise is the module's 16-bit image, every level used once.
TEST_F(TextureCacheTest, BlueNoiseIsTheSixteenBitImage)
{
    const OGL::SharedTexture noise = OGL::defaultTexture(5);
    ASSERT_FALSE(noise.isNull());
    EXPECT_EQ(levelParameter(noise->id(), 0, GL_TEXTURE_WIDTH), 256);
    EXPECT_EQ(levelParameter(noise->id(), 0, GL_TEXTURE_HEIGHT), 256);
    EXPECT_EQ(levelParameter(noise->id(), 0, GL_TEXTURE_INTERNAL_FORMAT), GL_R16);
    const auto texels = read<uint16_t>(noise->id(), 0, GL_RED, GL_UNSIGNED_SHORT, 256 * 256);
    // There are 256 x 256 = 65536 texels and as many 16-bit values, so 65536 distinct values can
    // only mean that each occurs exactly once.
    EXPECT_EQ(std::set<uint16_t>(texels.begin(), texels.end()).size(), 65536u);
}

TEST(BlueNoiseImage, ReadByPilIsSixteenBitGreyWithAnEvenHistogram)
{
    // Given a path list, findExecutable looks only there, so a python3 elsewhere on PATH is not
    // used and the test is skipped.
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"), { "/usr/bin" });
    if (python.isEmpty())
        GTEST_SKIP() << "no python3";
    QProcess check;
    check.start(python,
        { QStringLiteral(LIMNEX_TEST_DATA_DIR "/check_bluenoise.py"),
            QStringLiteral(LIMNEX_SOURCE_DIR "/src/shaders/resources/bluenoise1D.png") });
    // The limit is in milliseconds, two minutes. The wait also returns false when the process
    // could not start, so the exit code is read only after a real run.
    ASSERT_TRUE(check.waitForFinished(120000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString()
                                   << check.readAllStandardError().toStdString();
}

TEST_F(TextureCacheTest, EveryDotsLevelStartsWithFourOffThenFourOn)
{
    const OGL::SharedTexture dots = OGL::dotsTexture();
    ASSERT_FALSE(dots.isNull());
    EXPECT_EQ(OGL::dotsTexture(), dots);
    // The eight-texel pattern must be the same at each level and not a filtered copy of the one
    // above: plain averaging would make level 3 a uniform mid grey. Levels 8 to 10 are 4, 2 and 1
    // texels wide, so they hold only the "off" part.
    for (int level = 0; level <= 10; ++level) {
        const int width = 1024 >> level;
        EXPECT_EQ(levelParameter(dots->id(), level, GL_TEXTURE_WIDTH), width) << level;
        // Passing the width as the count takes each level to be a single row high.
        const auto texels = read<uint8_t>(dots->id(), level, GL_RED, GL_UNSIGNED_BYTE, size_t(width));
        for (int i = 0; i < width; ++i)
            ASSERT_EQ(texels[size_t(i)], (i % 8) < 4 ? 0 : 255) << "level " << level << " texel " << i;
    }
}

TEST_F(TextureCacheTest, UniformColoursAreKeyedClampedAndRounded)
{
    bool created = false;
    const OGL::SharedTexture orange = OGL::uniformColorTexture({ 1.f, 0.5f, 0.f, 1.f }, &created);
    ASSERT_FALSE(orange.isNull());
    EXPECT_TRUE(created);
    // The same flag variable is passed again, so the cache hit has to write false over the earlier
    // true.
    EXPECT_EQ(OGL::uniformColorTexture({ 1.f, 0.5f, 0.f, 1.f }, &created), orange);
    EXPECT_FALSE(created);
    // The key is made of the components in short decimal form, joined by semicolons.
    EXPECT_EQ(OGL::findTexture("UniformColor(1;0.5;0;1)"), orange);
    EXPECT_EQ(uniformTexel(orange), (std::array<uint16_t, 4> { 65535, 32768, 0, 65535 }));

    // Out of range components are clamped; 0.25 x 65535 + 0.5 truncates to 16384.
    const OGL::SharedTexture clamped = OGL::uniformColorTexture({ 2.f, -1.f, 0.25f, 1.f });
    EXPECT_EQ(uniformTexel(clamped), (std::array<uint16_t, 4> { 65535, 0, 16384, 65535 }));
    // The key keeps the components as given, before clamping. This colour and { 1, 0, 0.25, 1 }
    // thus have different keys although their texels would be equal.
    EXPECT_EQ(OGL::uniformColorKey({ 2.f, -1.f, 0.25f, 1.f }), "UniformColor(2;-1;0.25;1)");

    // Uncached: a new texture each time.
    const OGL::SharedTexture a = OGL::createUniformColorTexture({ 1.f, 0.5f, 0.f, 1.f });
    const OGL::SharedTexture b = OGL::createUniformColorTexture({ 1.f, 0.5f, 0.f, 1.f });
    // The three textures are held at the same time, so GL cannot reuse a name and different ids
    // prove different textures.
    EXPECT_NE(a->id(), b->id());
    EXPECT_NE(a->id(), orange->id());
    EXPECT_EQ(uniformTexel(a), (std::array<uint16_t, 4> { 65535, 32768, 0, 65535 }));
}

TEST_F(TextureCacheTest, StoredTexturesLiveAsLongAsTheirHolders)
{
    OGL::SharedTexture stored = OGL::createUniformColorTexture({ 0.f, 1.f, 0.f, 1.f });
    OGL::storeTexture("environment:sky", stored);
    EXPECT_EQ(OGL::findTexture("environment:sky"), stored);
    EXPECT_EQ(OGL::findSharedTexture("environment:sky"), stored);
    // Saved now because the handle is empty after the reset, and the name is needed to ask GL
    // whether the texture still exists.
    const GLuint name = stored->id();
    stored.reset();
    // The entry does not keep its texture alive, so dropping the only handle also ends the lookup.
    EXPECT_TRUE(OGL::findTexture("environment:sky").isNull());
    EXPECT_EQ(glIsTexture(name), GL_FALSE); // the last holder deleted it

    // A later store replaces the entry.
    OGL::SharedTexture first = OGL::createUniformColorTexture({ 1.f, 0.f, 0.f, 1.f });
    OGL::SharedTexture second = OGL::createUniformColorTexture({ 0.f, 0.f, 1.f, 1.f });
    OGL::storeTexture("k", first);
    // Stored through the other function on purpose: both write to the same table. The first
    // texture is still held, so finding the second shows a replacement and not an expired entry.
    OGL::registerSharedTexture("k", second);
    EXPECT_EQ(OGL::findTexture("k"), second);
    EXPECT_TRUE(OGL::findTexture("never stored").isNull());
}

TEST_F(TextureCacheTest, ReleasingTheCacheKeepsHeldTexturesAndStartsAgain)
{
    const OGL::SharedTexture white = OGL::defaultTexture(1);
    const OGL::SharedTexture grey = OGL::defaultTexture(4);
    const GLuint greyName = grey->id();
    OGL::releaseTextureCache();
    // Releasing the cache drops its own references only; the local handle still keeps this texture
    // alive in GL.
    EXPECT_EQ(glIsTexture(white->id()), GL_TRUE);
    const OGL::SharedTexture again = OGL::defaultTexture(1);
    // The old texture is still held, so a surviving cache entry would have returned it here.
    EXPECT_NE(again, white);
    EXPECT_EQ(uniformTexel(again), (std::array<uint16_t, 4> { 65535, 65535, 65535, 65535 }));
    EXPECT_EQ(greyName, grey->id());
}

TEST_F(TextureCacheTest, ImageUrlsBecomeUncachedTextures)
{
    QImage image(2, 2, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(255, 0, 0, 255));
    image.setPixel(1, 0, qRgba(0, 255, 0, 255));
    image.setPixel(0, 1, qRgba(0, 0, 255, 255));
    image.setPixel(1, 1, qRgba(10, 20, 30, 255));
    const QString path = QDir(testTempDir()).filePath(QStringLiteral("cache-image.png"));
    ASSERT_TRUE(image.save(path));

    const OGL::SharedTexture texture = OGL::textureFromImageUrl(QUrl::fromLocalFile(path).toString(), 0);
    ASSERT_FALSE(texture.isNull());
    // A second load of the same URL gives another texture while the first is held, which shows
    // that neither call shares through the cache.
    EXPECT_NE(OGL::loadImageTexture(QUrl::fromLocalFile(path).toString(), 0), texture);
    // Image row 0 is GL row 0 without a flip.
    const auto texels = read<uint8_t>(texture->id(), 0, GL_RGBA, GL_UNSIGNED_BYTE, 16);
    const std::vector<uint8_t> expected = { 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 10, 20, 30, 255 };
    EXPECT_EQ(texels, expected);

    // A plain path is accepted as well as a file URL. With the flip flag, GL row 0 is the image's
    // bottom row, so the first eight bytes read must equal the last eight expected.
    const OGL::SharedTexture flipped = OGL::textureFromImageUrl(path, Image::TFS_Flip);
    ASSERT_FALSE(flipped.isNull());
    const auto rows = read<uint8_t>(flipped->id(), 0, GL_RGBA, GL_UNSIGNED_BYTE, 16);
    EXPECT_EQ(std::vector<uint8_t>(rows.begin(), rows.begin() + 8),
        std::vector<uint8_t>(expected.begin() + 8, expected.end()));

    EXPECT_TRUE(OGL::textureFromImageUrl(QDir(testTempDir()).filePath("absent.png"), 0).isNull());
    EXPECT_TRUE(OGL::textureFromImageUrl(QStringLiteral("qt:///shader-skeleton.frag.glsl"), 0).isNull());
}

// An image resource at a size: shared while someone holds it, made again after; loaded again only when
// its surface does not have the size the request fits.
TEST_F(TextureCacheTest, ImageResourcesAtASizeAreSharedWhileHeld)
{
    QTemporaryDir dir(QDir(testTempDir()).filePath(QStringLiteral("images-XXXXXX")));
    ASSERT_TRUE(dir.isValid());
    QImage picture(8, 4, QImage::Format_ARGB32);
    // Red encodes the column and green the row, so a texel tells which pixel it came from. The
    // largest values, 7 x 30 = 210 and 3 x 60 = 180, fit in a byte.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            picture.setPixel(x, y, qRgba(x * 30, y * 60, 7, 255));
    const QString path = dir.filePath(QStringLiteral("picture.png"));
    ASSERT_TRUE(picture.save(path));
    FileSystemArchive folder(QUrl::fromLocalFile(dir.path()), AbstractArchive::ReadOnly);
    ASSERT_TRUE(folder.mount());
    const std::unique_ptr<ResourceImage> image(
        ResourceImage::createFromUrl(QString(), QUrl::fromLocalFile(path), nullptr));
    ASSERT_NE(image, nullptr);

    // Where an archive serves the URL, the generator reads it as an image resource.
    const Image::Surface generated = OGL::FromImageGenerator(QUrl::fromLocalFile(path).toString()).generate();
    ASSERT_TRUE(generated.hasData());
    EXPECT_EQ(generated.size(), QSize(8, 4));
    // Four bytes for each of the eight pixels, with no padding at the end of a row.
    EXPECT_EQ(generated.rowSize(), 8 * 4);
    EXPECT_TRUE(
        OGL::FromImageGenerator(QUrl::fromLocalFile(dir.filePath("absent.png")).toString()).generate().isEmpty());

    // Starts as true so that the null image request is seen to write false.
    bool created = true;
    EXPECT_TRUE(OGL::resourceTexture(nullptr, 4, 4, &created).isNull());
    EXPECT_FALSE(created);

    OGL::SharedTexture small = OGL::resourceTexture(image.get(), 4, 4, &created);
    ASSERT_FALSE(small.isNull());
    EXPECT_TRUE(created);
    EXPECT_EQ(levelParameter(small->id(), 0, GL_TEXTURE_WIDTH), 4); // 8 x 4 fitted into 4 x 4
    EXPECT_EQ(levelParameter(small->id(), 0, GL_TEXTURE_HEIGHT), 2);
    // Making the texture also changed the image: its surface now has the fitted size, 8 x 4 scaled
    // by min(4/8, 4/4) = 0.5. Later requests start from that state, so the order of the steps
    // below matters.
    EXPECT_EQ(image->surfaceSize(), QSize(4, 2));
    EXPECT_EQ(OGL::resourceTexture(image.get(), 4, 4, &created), small);
    EXPECT_FALSE(created);
    // The key uses the requested 4 x 4, not the fitted 4 x 2, together with the image's version.
    EXPECT_EQ(OGL::findTexture(OGL::resourceTextureKey(image->version(), 4, 4)), small);

    // A larger request loads the image again, at its own size (never enlarged), rows bottom-up.
    const OGL::SharedTexture full = OGL::resourceTexture(image.get(), 16, 16, &created);
    ASSERT_FALSE(full.isNull());
    EXPECT_TRUE(created);
    // The fit would allow a scale of min(16/8, 16/4) = 2, but it stops at 1, so the surface is 8 x
    // 4.
    EXPECT_EQ(image->surfaceSize(), QSize(8, 4));
    const auto texels = read<uint8_t>(full->id(), 0, GL_RGBA, GL_UNSIGNED_BYTE, 8 * 4 * 4);
    for (int row = 0; row < 4; ++row)
        for (int x = 0; x < 8; ++x) {
            // Four bytes per texel, row by row: row 1, x 2 starts at byte (8 + 2) x 4 = 40.
            const uint8_t* texel = &texels[size_t((row * 8 + x) * 4)];
            // GL row 0 holds image row 3, so its green is 3 x 60 = 180.
            EXPECT_EQ(std::vector<uint8_t>(texel, texel + 4),
                std::vector<uint8_t>({ uint8_t(x * 30), uint8_t((3 - row) * 60), 7, 255 }))
                << "row " << row << " x " << x;
        }

    // The image already has the size this request fits: made from it as it is, without a reload.
    const Image::Surface* loaded = image->surface();
    // The 16 x 16 request gave the same pixels but has another key, so this one makes a texture of
    // its own even though the first is still held.
    const OGL::SharedTexture same = OGL::resourceTexture(image.get(), 8, 4, &created);
    EXPECT_TRUE(created);
    // An unchanged surface pointer shows that the image was not loaded again.
    EXPECT_EQ(image->surface(), loaded);
    EXPECT_NE(same, full);

    // Weak entries: once the last holder lets go, the next request makes a new texture.
    small.reset();
    const OGL::SharedTexture again = OGL::resourceTexture(image.get(), 4, 4, &created);
    ASSERT_FALSE(again.isNull());
    // Checked by the flag and not by GL name, because GL may give a deleted texture's name to the
    // new one.
    EXPECT_TRUE(created);
    EXPECT_EQ(levelParameter(again->id(), 0, GL_TEXTURE_WIDTH), 4);

    // An image whose file is gone cannot be loaded again: null.
    ASSERT_TRUE(QFile::remove(path));
    // A 2 x 2 request fits to 2 x 1, which the current 4 x 2 surface does not match, so the file
    // is needed. Asking for 4 x 4 would not show this, as that texture is still held and would be
    // found.
    EXPECT_TRUE(OGL::resourceTexture(image.get(), 2, 2, &created).isNull());
    EXPECT_FALSE(created);
}

} // namespace Qvx::ShadersTest
