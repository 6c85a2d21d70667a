// Environment maps loaded from image resources made by ImageMagick: the float texture and its blurred copy, the
// meta data that keeps the matrices and rays (read back by Python's struct and by PyQt5's QDataStream), what a
// second load reuses and what damaged meta data recomputes.

#include "renderer/src/EnvironmentMap.h"

#include "archive/src/FileSystemArchive.h"
#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/ScreenQuad.h"
#include "resources/src/ResourceImage.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourcesManager.h"
#include "testsupport/src/GlTestContext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QVector4D>
#include <gtest/gtest.h>

namespace Qvx {
namespace {

// Runs a program to its end and records a test failure when it cannot start, takes over a minute
// or exits non-zero. `output` is written on success only, and a null pointer drops the text.
bool runTool(const QString& program, const QStringList& arguments, QByteArray* output = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << ": " << process.readAllStandardError().toStdString();
        return false;
    }
    if (output)
        *output = process.readAllStandardOutput();
    return true;
}

// Computes v^T * m * v for v = (n, 1), the way the matrices are meant to be read. For a uniform
// panorama the result is the panorama's own value in each direction.
float irradiance(const QMatrix4x4& m, const QVector3D& n)
{
    const QVector4D v(n, 1.0f);
    return QVector4D::dotProduct(v, m * v);
}

// Supplies a GL context and a resource context named "shelf" over a temporary folder. Tests put
// pictures in that folder with ImageMagick, register them as image resources and load them by URL;
// `images` keeps the resources alive until the test ends.
class EnvironmentMapTest : public ::testing::Test
{
protected:
    // The order matters: the GL functions need a valid context before they are initialised, and
    // the archive must be mounted before the resource context is created on it.
    void SetUp() override
    {
        ASSERT_TRUE(gl.isValid()) << gl.error().toStdString();
        ASSERT_TRUE(OglUtils::initializeGl());
        context = std::make_unique<OglUtils::OglContextData>();
        folder = std::make_unique<FileSystemArchive>(QUrl::fromLocalFile(dir.path()), AbstractArchive::ReadWrite);
        ASSERT_TRUE(folder->mount());
        shelf = manager->createContext(QStringLiteral("shelf"), folder.get());
    }
    void TearDown() override
    {
        // The resources go first, then the shared quad and the context data, all while `gl` still
        // exists; members are destroyed only after TearDown.
        images.clear();
        OGLHelpers::releaseScreenQuad();
        context.reset();
    }

    // An image resource of the ImageMagick picture described by `arguments` ("env.hdr" last); its URL.
    QString makeImage(const QStringList& arguments)
    {
        // Arguments ending in .hdr or .png get the temporary folder in front: env.hdr becomes
        // <dir>/env.hdr, while xc:gray50 stays as it is. The replacement works on a copy, so
        // arguments.last() below is still the bare name.
        if (!runTool(QStringLiteral("convert"),
                QStringList(arguments).replaceInStrings(QRegularExpression("^(.*\\.(hdr|png))$"), dir.path() + "/\\1")))
            return {};
        const QString name = arguments.last();
        // The URL is the file name below the root of the mounted folder. Without the entry in
        // `images`, the owner would release the resource at once.
        images.push_back(ResourceImage::create(name, QUrl(QLatin1Char('/') + name), shelf, "v1"));
        return images.back()->resourceUrl().absolute().toString();
    }

    // Level 0 of the texture as float RGBA.
    static std::vector<float> pixels(const OGLHelpers::SharedTexture& texture)
    {
        // The cast comes first so that the whole size is computed in size_t. Four floats per pixel
        // match GL_RGBA with GL_FLOAT below.
        std::vector<float> out(std::size_t(texture->desc().width) * texture->desc().height * 4);
        glBindTexture(GL_TEXTURE_2D, texture->id());
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, out.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        return out;
    }

    // Declared first and so destroyed last, after the members that may hold GL objects. In the
    // same way `dir` outlives the archive that is mounted on it.
    GlTestContext gl;
    std::unique_ptr<OglUtils::OglContextData> context;
    QTemporaryDir dir;
    std::unique_ptr<ResourcesManager_> manager = std::make_unique<ResourcesManager_>();
    std::unique_ptr<FileSystemArchive> folder;
    // Comes from the manager and is not owned by the fixture, so it must not be used once the
    // manager is gone.
    ResourceContext* shelf = nullptr;
    std::vector<Owner<ResourceImage>> images;
};

TEST_F(EnvironmentMapTest, AnHdrPanoramaIsLoadedOnceAndItsMetaDataReadsBackInPython)
{
    const QString url = makeImage({ "-size", "256x128", "xc:gray50", "-depth", "32", "env.hdr" });
    ASSERT_FALSE(url.isEmpty());
    // The test only looks at differences between snapshots, so counts left by earlier tests do not
    // matter.
    const EnvironmentMapCounters before = environmentMapCounters();
    EnvironmentMap first = loadEnvironmentMap(*context, url);
    ASSERT_TRUE(first.isValid());
    EXPECT_EQ(first.texture->desc().internalFormat, GLenum(GL_RGBA32F));
    // The base 2 logarithm of the larger side: 256 pixels give 8.
    EXPECT_EQ(first.maxLod, 8u);
    ASSERT_TRUE(first.blurredTexture);
    EXPECT_NE(first.blurredTexture, first.texture);
    EXPECT_TRUE(first.blurredTexture->desc().hasMipmaps());
    // loadEnvironmentMap leaves the URL empty; it is updateEnvironmentMap that fills it in.
    EXPECT_TRUE(first.url.isEmpty());
    // The level that gray50 decodes to is read from the texture instead of being assumed. The map
    // is uniform, so the irradiance must equal it in any direction.
    const float v = pixels(first.texture)[0];
    EXPECT_GT(v, 0.1f);
    for (const QVector3D n : { QVector3D(1, 0, 0), QVector3D(0, 0, -1), QVector3D(0, 1, 0) })
        EXPECT_NEAR(irradiance(first.irradiance.green, n), v, 2e-3 * v);
    ASSERT_FALSE(first.lightRays.empty());
    EXPECT_LE(first.lightRays.size(), 1024u);

    const EnvironmentMapCounters computed = environmentMapCounters();
    EXPECT_EQ(computed.irradianceComputations, before.irradianceComputations + 1);
    EXPECT_EQ(computed.lightRayComputations, before.lightRayComputations + 1);
    EXPECT_EQ(computed.blurs, before.blurs + 1);
    EXPECT_EQ(computed.conversions, before.conversions); // already float

    // A second load while the first record lives computes and blurs nothing and shares the textures.
    EnvironmentMap second = loadEnvironmentMap(*context, url);
    // Compares the shared pointers, so equal pixels in a second texture would not pass.
    EXPECT_EQ(second.texture, first.texture);
    EXPECT_EQ(second.blurredTexture, first.blurredTexture);
    EXPECT_EQ(second.irradiance.red, first.irradiance.red);
    ASSERT_EQ(second.lightRays.size(), first.lightRays.size());
    EXPECT_EQ(second.lightRays[0].weight, first.lightRays[0].weight);
    const EnvironmentMapCounters reused = environmentMapCounters();
    EXPECT_EQ(reused.irradianceComputations, computed.irradianceComputations);
    EXPECT_EQ(reused.lightRayComputations, computed.lightRayComputations);
    EXPECT_EQ(reused.blurs, computed.blurs);

    // The stored values, as other programs read them.
    ResourceImage* image = images.back().get();
    const QByteArray matrices = image->metaData(EnvironmentMapKeys::irradianceMatrices()).toByteArray();
    const QByteArray rays = image->metaData(EnvironmentMapKeys::lightRays()).toByteArray();
    // Three matrices of 16 elements, 8 bytes each.
    EXPECT_EQ(matrices.size(), 384);
    // A 2-byte count, then four 8-byte doubles per ray: 10 rays would take 322 bytes.
    EXPECT_EQ(rays.size(), 2 + 32 * int(first.lightRays.size()));
    for (const ResourceMetaData::Key* key : { &EnvironmentMapKeys::blurredUuid(), &EnvironmentMapKeys::floatUuid() }) {
        const QByteArray id = image->metaData(*key).toByteArray();
        // Keys are told apart by address, which works as long as floatUuid() refers to the same
        // object on each call.
        if (key == &EnvironmentMapKeys::floatUuid() && id.isEmpty())
            continue; // a float image needs no conversion
        // The text form of a UUID has 36 characters, and the braces add two.
        EXPECT_EQ(id.size(), 38);
        EXPECT_TRUE(id.startsWith('{') && id.endsWith('}')) << id.toStdString();
    }
    QFile m(QDir(dir.path()).filePath("matrices.bin")), r(QDir(dir.path()).filePath("rays.bin"));
    ASSERT_TRUE(m.open(QIODevice::WriteOnly) && r.open(QIODevice::WriteOnly));
    m.write(matrices);
    r.write(rays);
    // Closing flushes the buffered bytes; Python opens both files by name right after this.
    m.close();
    r.close();
    QByteArray out;
    // Python unpacks the rays by hand as big-endian, a signed 16-bit count and then doubles, and
    // reads the matrices through QDataStream. Element 15 is the last one, (3, 3), whether the
    // storage is by rows or by columns, and mats[1] is green.
    ASSERT_TRUE(runTool(QStringLiteral("/usr/bin/python3"),
        { "-c",
            "import struct, sys\n"
            "from PyQt5.QtCore import QByteArray, QDataStream\n"
            "from PyQt5.QtGui import QMatrix4x4\n"
            "raw = open(sys.argv[2], 'rb').read()\n"
            "n, = struct.unpack('>h', raw[:2])\n"
            "x, y, z, w = struct.unpack('>dddd', raw[2:34])\n"
            "s = QDataStream(QByteArray(open(sys.argv[1], 'rb').read()))\n"
            "mats = [QMatrix4x4() for _ in range(3)]\n"
            "for mat in mats:\n"
            "    s >> mat\n"
            "print(n, x, y, z, w, mats[1].data()[15], int(s.status()))\n",
            m.fileName(), r.fileName() },
        &out));
    const QList<QByteArray> fields = out.trimmed().split(' ');
    // The seven fields are the count, x, y, z and weight of the first ray, green's last element
    // and the stream status. This must hold before the fields are indexed.
    ASSERT_EQ(fields.size(), 7) << out.toStdString();
    EXPECT_EQ(fields[0].toInt(), int(first.lightRays.size()));
    EXPECT_FLOAT_EQ(fields[1].toFloat(), first.lightRays[0].x);
    EXPECT_FLOAT_EQ(fields[3].toFloat(), first.lightRays[0].z);
    EXPECT_FLOAT_EQ(fields[4].toFloat(), first.lightRays[0].weight);
    EXPECT_FLOAT_EQ(fields[5].toFloat(), first.irradiance.green(3, 3));
    // Status 0 is QDataStream::Ok: the stored bytes were enough for all three matrices.
    EXPECT_EQ(fields[6].toInt(), 0);

    // Damaged meta data is computed again: truncated rays, a negative count, short matrices.
    const std::vector<std::pair<const ResourceMetaData::Key*, QByteArray>> damages = {
        { &EnvironmentMapKeys::lightRays(), rays.left(rays.size() - 5) },
        { &EnvironmentMapKeys::lightRays(), QByteArray::fromHex("ffff") },
        { &EnvironmentMapKeys::irradianceMatrices(), matrices.left(200) },
    };
    // Cutting 5 bytes leaves the last ray incomplete, ffff reads as a count of -1, and 200 bytes
    // end inside the second matrix. Each round must leave good values behind, as the next one
    // damages just one key.
    for (const auto& damage : damages) {
        image->setMetaData(*damage.first, damage.second);
        const EnvironmentMapCounters was = environmentMapCounters();
        const EnvironmentMap again = loadEnvironmentMap(*context, url);
        const EnvironmentMapCounters now = environmentMapCounters();
        // The sum grows by exactly one, so the part that was not damaged is taken from its stored
        // value.
        EXPECT_EQ(now.irradianceComputations + now.lightRayComputations,
            was.irradianceComputations + was.lightRayComputations + 1);
        // The new computation has to be written back, and with the same bytes as the first time.
        EXPECT_EQ(image->metaData(*damage.first).toByteArray(),
            damage.first == &EnvironmentMapKeys::lightRays() ? rays : matrices);
        EXPECT_EQ(again.lightRays.size(), first.lightRays.size());
    }

    // Once no record holds the blurred texture, the next load blurs again.
    first = EnvironmentMap();
    // Both records must let go; while either lives, the texture is still shared. `again` ended
    // with its loop iteration.
    second = EnvironmentMap();
    const EnvironmentMapCounters held = environmentMapCounters();
    const EnvironmentMap third = loadEnvironmentMap(*context, url);
    EXPECT_TRUE(third.isValid());
    // The id stored in the meta data does not bring a released texture back by itself, so one more
    // blur is counted.
    EXPECT_EQ(environmentMapCounters().blurs, held.blurs + 1);
}

TEST_F(EnvironmentMapTest, EightBitAndGreyImagesAreConvertedToOpaqueFloat)
{
    // `arguments` is the ImageMagick command with the output file last; the colours are what the
    // float texture must hold.
    struct Case
    {
        QStringList arguments;
        float red, green, blue;
    };
    // On a scale of 255, 51 is 0.2 and 102 is 0.4. The first picture has 40% alpha, which the load
    // must replace by 1; the second has a single grey channel that must reach red, green and blue.
    const Case cases[] = {
        { { "-size", "32x16", "xc:rgb(255,51,102)", "-alpha", "on", "-channel", "A", "-evaluate", "set", "40%",
              "+channel", "PNG32:color.png" },
            1.0f, 0.2f, 0.4f },
        { { "-size", "32x16", "xc:gray(60%)", "-colorspace", "Gray", "-depth", "8", "grey.png" }, 0.6f, 0.6f, 0.6f },
    };
    for (const Case& c : cases) {
        QStringList arguments = c.arguments;
        // Splits off an ImageMagick format prefix: "PNG32:color.png" gives "PNG32", "grey.png"
        // gives an empty string. The folder must go behind the prefix, PNG32:<dir>/color.png,
        // which the replacement in makeImage would not do.
        const QString format = arguments.last().section(':', 0, -2);
        arguments.last()
            = (format.isEmpty() ? QString() : format + ':') + dir.path() + '/' + arguments.last().section(':', -1);
        ASSERT_TRUE(runTool(QStringLiteral("convert"), arguments));
        // Removes the prefix and the folder again, which leaves the name the archive knows.
        const QString name = QFileInfo(arguments.last().section(':', -1)).fileName();
        images.push_back(ResourceImage::create(name, QUrl(QLatin1Char('/') + name), shelf, "v1"));
        const EnvironmentMap map = loadEnvironmentMap(*context, images.back()->resourceUrl().absolute().toString());
        ASSERT_TRUE(map.isValid()) << name.toStdString();
        EXPECT_EQ(map.texture->desc().internalFormat, GLenum(GL_RGBA32F));
        EXPECT_TRUE(map.texture->desc().hasMipmaps());
        const std::vector<float> got = pixels(map.texture);
        // One 8-bit step is allowed for rounding in the picture.
        EXPECT_NEAR(got[0], c.red, 1.0 / 255) << name.toStdString();
        EXPECT_NEAR(got[1], c.green, 1.0 / 255) << name.toStdString();
        EXPECT_NEAR(got[2], c.blue, 1.0 / 255) << name.toStdString();
        EXPECT_EQ(got[3], 1.0f) << name.toStdString();
        // A converted image stores the id of its float texture, whereas an image that is float
        // already may leave this key empty.
        EXPECT_EQ(images.back()->metaData(EnvironmentMapKeys::floatUuid()).toByteArray().size(), 38);
    }
}

TEST_F(EnvironmentMapTest, EmptyAndUnknownUrlsGiveTheDefaultRecordAndAFailedUrlIsNotTriedAgain)
{
    // An empty URL and a URL without a resource must end in the same untouched default record.
    for (const QString& url : { QString(), QStringLiteral("resource://shelf/absent.hdr") }) {
        const EnvironmentMap map = loadEnvironmentMap(*context, url);
        EXPECT_FALSE(map.isValid());
        EXPECT_FALSE(map.blurredTexture);
        EXPECT_EQ(map.maxLod, 0u);
        EXPECT_EQ(map.irradiance.red, QMatrix4x4());
        EXPECT_TRUE(map.lightRays.empty());
    }

    EnvironmentMap record;
    updateEnvironmentMap(QStringLiteral("resource://shelf/absent.hdr"), *context, record);
    // The URL is stored even though the load failed; this is what stops the next attempt.
    EXPECT_EQ(record.url, QStringLiteral("resource://shelf/absent.hdr"));
    EXPECT_FALSE(record.isValid());
    // Marked: a second update with the same URL leaves the record alone.
    record.maxLod = 77;
    updateEnvironmentMap(QStringLiteral("resource://shelf/absent.hdr"), *context, record);
    // 77 is a value no load here would give. A repeated attempt would have put the default 0 back.
    EXPECT_EQ(record.maxLod, 77u);

    const QString url = makeImage({ "-size", "16x8", "xc:gray50", "-depth", "32", "small.hdr" });
    // A different URL is loaded into the same record, which replaces the marker: 16 pixels give a
    // maxLod of 4.
    updateEnvironmentMap(url, *context, record);
    EXPECT_TRUE(record.isValid());
    EXPECT_EQ(record.maxLod, 4u);
    EXPECT_EQ(record.url, url);
}

} // namespace
} // namespace Qvx
