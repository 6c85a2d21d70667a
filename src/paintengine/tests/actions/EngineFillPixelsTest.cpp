// Fills in pixels, through the front end: a 256 x 256 texture set on the one-quad scene (imported centred and
// scaled: the position at (u, v) is (2u - 1, 2v - 1, 0))
// whose layer stack holds one paint layer at Normal 1.0 with one fill of a plain colour. The layer stack's
// result is read back after its fence and checked by an independent numpy model of the projections
// (tests/data/fill_projection_model.py): every texel within one 1/255 step.

#include "oglutils/src/OglCapabilities.h"
#include "paintdata/src/DataActions.h"
#include "paintdata/src/DataLayers.h"
#include "paintdata/src/DataSharedValues.h"
#include "paintdata/src/DataSources.h"
#include "paintengine/src/core/EngineSamplingCost.h"
#include "paintengine/tests/support/FrontEndFixture.h"
#include "paintengine/tests/support/QuadSceneFixture.h"
#include "resources/src/Owner.h"
#include "resources/src/ResourceImage.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <array>
#include <atomic>
#include <cmath>
#include <functional>

namespace Qvx::PaintEngine::Test {

namespace {

constexpr int kSize = 256;

std::vector<uint8_t> testTexturePixels()
{
    std::vector<uint8_t> p(size_t(kSize) * kSize * 4);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            uint8_t* t = &p[(size_t(y) * kSize + size_t(x)) * 4];
            t[0] = uint8_t(x);
            t[1] = uint8_t(y);
            // A checker: any blur or sub-texel shift of a linear read shows as a mix of 0 and 255.
            t[2] = ((x ^ y) & 1) ? 255 : 0;
            t[3] = 255;
        }
    return p;
}

constexpr double kPi = 3.14159265358979323846;

template <typename Values> QJsonArray jsonArray(const Values& values)
{
    QJsonArray a;
    for (float v : values)
        a.append(double(v));
    return a;
}

struct FillCase
{
    const char* name;
    int projection;
    int wrap = 3;
    int dddWrap = 0;
    std::array<float, 5> uv { 0, 0, 0, 1, 1 }; // translation, rotation, scale
    std::array<float, 3> position { 0.0f, 0.0f, 0.0f };
    std::array<float, 3> euler { 0, 0, 0 };
    std::array<float, 3> boxSize { 1, 1, 1 };
    bool depthCulling = false;
    float depthHardness = 0.0f;
    bool angleCulling = false;
    float angle = 0.0f;
    float angleHardness = 0.0f;
    float opacity = 1.0f; // of the source
    float fillOpacity = 1.0f; // of the fill's Normal blending: below 1 the blend node composites
    bool texture = false; // the test bitmap instead of the colour
    int filtering = 0;
    int bitmapColorSpace = 1; // DataColorSpace the test bitmap is read in
    int copies = 1; // equal fills stacked in the layer
    const char* bitmapUrl = "/texture.png";
};

// An image resource that counts its loads.
class CountingImage : public ResourceImage
{
public:
    using ResourceImage::ResourceImage;
    void doLoad() override
    {
        ++loads;
        ResourceImage::doLoad();
    }
    std::atomic<int> loads { 0 };
};

class FillPixelsTest : public FrontEndTest
{
protected:
    void SetUp() override
    {
        FrontEndTest::SetUp();
        ASSERT_TRUE(quad.load());
        // The test texture as an image resource "/texture.png" (top row first: the texture's last).
        const std::vector<uint8_t> pixels = testTexturePixels();
        ASSERT_TRUE(QImage(pixels.data(), kSize, kSize, QImage::Format_RGBA8888)
                        .mirrored(false, true)
                        .save(quad.dir.filePath(QStringLiteral("texture.png"))));
        images = quad.registry.createContext(QStringLiteral("images"), quad.folder.get());
        bitmapImage
            = new CountingImage(QStringLiteral("texture.png"), QUrl(QStringLiteral("/texture.png")), images, "v1");
        bitmap = Owner<ResourceImage>(bitmapImage);
        frontEnd->setResourceContext(images);
    }
    void TearDown() override
    {
        FrontEndTest::TearDown();
        bitmap = Owner<ResourceImage>();
        quad.reset();
    }

    void expectTextureFillReadsBackAsTheTexture(int filtering);

    std::unique_ptr<DataActionFill> fill(const FillCase& c)
    {
        auto f = std::make_unique<DataActionFill>();
        f->uid = uid++;
        f->enabled = true;
        f->channelTypes = ~0u;
        if (c.texture) {
            auto source = std::make_unique<DataSourceBitmap>();
            source->uid = uid++;
            source->channelTypes = ~0u;
            source->opacity = c.opacity;
            auto image = std::make_unique<DataBitmap>();
            image->uid = uid++;
            image->urlToBitmapRes = c.bitmapUrl;
            image->colorSpace = DataColorSpace(c.bitmapColorSpace);
            source->bitmap.reset(std::move(image));
            f->sources.pushBack(std::move(source));
        } else {
            auto source = std::make_unique<DataSourceUniform>();
            source->uid = uid++;
            source->channelTypes = ~0u;
            source->opacity = c.opacity;
            source->color = Float3(kColour[0], kColour[1], kColour[2]);
            f->sources.pushBack(std::move(source));
        }
        f->projection = DataProjection(c.projection);
        f->uvSamplingWrap = DataSamplingWrap(c.wrap);
        f->dddWrap = DataProjection3DWrap(c.dddWrap);
        f->uvTransformation0.translation = Float2(c.uv[0], c.uv[1]);
        f->uvTransformation0.rotation = c.uv[2];
        f->uvTransformation0.scale = Float2(c.uv[3], c.uv[4]);
        f->uvTransformation1.scale = Float2(1, 1);
        f->dddPosition = Float3(c.position[0], c.position[1], c.position[2]);
        f->dddEulerAngles = Float3(c.euler[0], c.euler[1], c.euler[2]);
        f->dddSize = Float3(c.boxSize[0], c.boxSize[1], c.boxSize[2]);
        f->depthCulling = c.depthCulling;
        f->depthCullingHardness = c.depthHardness;
        f->backfaceCulling = c.angleCulling;
        f->backfaceCullingAngle = c.angle;
        f->backfaceCullingHardness = c.angleHardness;
        f->sideHardness = 0.5f;
        f->filtering = DataImageFiltering(c.filtering);
        DataBlending b;
        b.channelTypes = ~0u;
        b.blendingMode = DataBlendingMode_Normal;
        b.opacity = c.fillOpacity;
        f->perChannelBlending.push_back(b);
        return f;
    }

    // The case's document rendered, the fill followed by `above` in the layer's content; the layer stack's
    // result, delivered.
    std::unique_ptr<EngineResult> render(const FillCase& c, std::unique_ptr<DataActionBase> above = nullptr,
        const std::function<void()>& afterDocument = {})
    {
        std::unique_ptr<DataMaterial> material = newTextureSet();
        DataStackLayers& layers = *material->stacks[0]->stack;
        std::unique_ptr<DataLayerColor> layer = newLayer();
        auto actions = std::make_unique<DataStackActions>();
        actions->uid = uid++;
        for (int i = 0; i < c.copies; ++i)
            actions->items.pushBack(fill(c));
        if (above) {
            above->uid = uid++;
            actions->items.pushBack(std::move(above));
        }
        layer->actions.reset(std::move(actions));
        layers.items.pushBack(std::move(layer));
        return deliver(std::move(material), afterDocument);
    }

    // A fresh document's 256 x 256 texture set with an RGB8 base colour.
    std::unique_ptr<DataMaterial> newTextureSet()
    {
        document = DataDocument();
        uid = 1;
        std::unique_ptr<DataMaterial> material
            = makeTextureSet(uid, { DataChannelType_BaseColor }, 0, quad.materialUid);
        material->resolutionLog2 = Int2(8, 8);
        material->stacks[0]->channels[0]->format = DataChannelFormat_RGB8;
        return material;
    }

    // An enabled layer at Normal 1.0 in every channel.
    std::unique_ptr<DataLayerColor> newLayer()
    {
        auto layer = std::make_unique<DataLayerColor>();
        layer->uid = uid++;
        layer->enabled = true;
        DataBlending b;
        b.channelTypes = ~0u;
        b.blendingMode = DataBlendingMode_Normal;
        b.opacity = 1.0f;
        layer->perChannelBlending.push_back(b);
        return layer;
    }

    // The texture set handed to the front end on the quad scene (`afterDocument` runs once the document is
    // set); its layer stack's base colour, delivered.
    std::unique_ptr<EngineResult> deliver(
        std::unique_ptr<DataMaterial> material, const std::function<void()>& afterDocument = {})
    {
        const uint64_t stackUid = material->stacks[0]->stack->uid;
        document.materials.pushBack(std::move(material));
        frontEnd->setDocument(document);
        if (afterDocument)
            afterDocument();
        frontEnd->setSceneResources(quad.resources());

        std::unique_ptr<EngineResult> result = registerChannel(stackUid, DataChannelType_BaseColor);
        if (!result)
            return result;
        renderAndWait();
        return result;
    }

    static std::vector<uint8_t> texels(EngineResult& result)
    {
        OglUtils::OglTextureDesc desc;
        std::vector<uint8_t> pixels = resultTexels(result, desc);
        EXPECT_EQ(desc.width, uint32_t(kSize));
        EXPECT_EQ(desc.height, uint32_t(kSize));
        if (desc.width != uint32_t(kSize) || desc.height != uint32_t(kSize))
            return {};
        return pixels;
    }

    // The model's verdict on the texels: "worst W mismatched M".
    QString modelVerdict(const FillCase& c, const std::vector<uint8_t>& pixels)
    {
        const auto array = [](const auto& values) { return jsonArray(values); };
        QJsonObject p;
        p["size"] = kSize;
        p["projection"] = c.projection;
        p["colour"] = array(kColour);
        p["opacity"] = double(c.opacity) * double(c.fillOpacity);
        p["wrap"] = c.wrap;
        p["dddWrap"] = c.dddWrap;
        p["uv"] = array(c.uv);
        p["position"] = array(c.position);
        p["euler"] = array(c.euler);
        p["boxSize"] = array(c.boxSize);
        p["depthCulling"] = c.depthCulling;
        p["depthHardness"] = double(c.depthHardness);
        p["angleCulling"] = c.angleCulling;
        p["angle"] = double(c.angle);
        p["angleHardness"] = double(c.angleHardness);
        return runModel("fill_projection_model.py", p, pixels);
    }

    // The result's texels against a numpy model of the case (its size added): every texel within one step.
    void expectModelAgrees(const char* script, QJsonObject p, EngineResult* result)
    {
        ASSERT_NE(result, nullptr);
        ASSERT_EQ(result->status(), EngineResult::TextureDelivered);
        const std::vector<uint8_t> pixels = texels(*result);
        ASSERT_FALSE(pixels.empty());
        p["size"] = kSize;
        const QString verdict = runModel(script, p, pixels);
        const QStringList words = verdict.split(' ');
        ASSERT_EQ(words.size(), 4) << verdict.toStdString();
        EXPECT_LE(words[1].toInt(), 1) << verdict.toStdString() << "; first texel " << int(pixels[0]) << " "
                                       << int(pixels[1]) << " " << int(pixels[2]);
        EXPECT_EQ(words[3].toInt(), 0) << verdict.toStdString();
    }

    // The verdict of the model script on the texels, given its parameters.
    QString runModel(const char* script, const QJsonObject& p, const std::vector<uint8_t>& pixels)
    {
        const QString json = dir.filePath(QStringLiteral("case.json"));
        const QString raw = dir.filePath(QStringLiteral("texels.rgba"));
        QFile jf(json);
        EXPECT_TRUE(jf.open(QIODevice::WriteOnly));
        jf.write(QJsonDocument(p).toJson());
        jf.close();
        QFile rf(raw);
        EXPECT_TRUE(rf.open(QIODevice::WriteOnly));
        rf.write(reinterpret_cast<const char*>(pixels.data()), qint64(pixels.size()));
        rf.close();
        QProcess py;
        py.start(QStringLiteral("/usr/bin/python3"),
            { QStringLiteral(LIMNEX_TEST_DATA_DIR "/") + QString::fromLatin1(script), json, raw });
        EXPECT_TRUE(py.waitForFinished(60000));
        EXPECT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
        return QString::fromUtf8(py.readAllStandardOutput()).trimmed();
    }

    static constexpr std::array<float, 3> kColour { 0.2f, 0.6f, 0.9f };
    QuadScene quad;
    ResourceContext* images = nullptr;
    Owner<ResourceImage> bitmap;
    CountingImage* bitmapImage = nullptr;
    QTemporaryDir dir;
    uint64_t uid = 1;
};

TEST_F(FillPixelsTest, AColourFillCoversWhatItsProjectionReaches)
{
    // Blended, both wraps on: one uniform tile.
    FillCase uniform { "UV, both wraps, blended at Normal 0.5", 0 };
    uniform.fillOpacity = 0.5f;
    FillCase direct { "UV, both wraps, direct, source at 0.7", 0 };
    direct.opacity = 0.7f;
    FillCase uvClamped { "UV, clamped, shifted right by a quarter", 0, 0 };
    uvClamped.uv = { 0.25f, 0.0f, 0.0f, 1.0f, 1.0f };
    FillCase uvRotated { "UV, U clamped, rotated and scaled", 0, 2 };
    uvRotated.uv = { 0.1f, 0.0f, float(kPi / 6), 1.5f, 1.0f };
    FillCase planar { "planar box over the middle", 1 };
    planar.boxSize = { 0.5f, 0.6f, 1.0f };
    FillCase planarDepth { "planar with depth culling", 1 };
    planarDepth.position = { 0.0f, 0.0f, -0.5f };
    planarDepth.boxSize = { 0.8f, 0.8f, 0.6f };
    planarDepth.depthCulling = true;
    planarDepth.depthHardness = 0.5f;
    planarDepth.euler = { float(-kPi / 6), 0.0f, 0.0f };
    FillCase planarHardDepth = planarDepth;
    planarHardDepth.name = "planar with hard depth culling: a step at the box face";
    planarHardDepth.depthHardness = 1.0f;
    FillCase planarAngle { "planar tilted 60 degrees with angle culling", 1 };
    planarAngle.euler = { float(-kPi / 3), 0.0f, 0.0f };
    planarAngle.boxSize = { 0.6f, 1.0f, 0.5f };
    planarAngle.angleCulling = true;
    planarAngle.angle = 0.5f;
    FillCase planarHardAngle = planarAngle;
    planarHardAngle.name = "planar tilted, hard angle culling";
    planarHardAngle.angleHardness = 1.0f;
    planarHardAngle.angle = 0.3f;
    FillCase spherical { "spherical ball", 3 };
    spherical.boxSize = { 0.8f, 0.6f, 0.8f };
    FillCase cylindrical { "cylinder along y", 4 };
    cylindrical.boxSize = { 0.6f, 0.4f, 0.6f };
    FillCase caps { "cylinder with caps, turned about z", 5 };
    caps.euler = { 0.0f, 0.0f, float(kPi / 4) };
    caps.boxSize = { 0.7f, 0.4f, 0.7f };
    FillCase cube { "tri-planar box, half opacity, blended", 2 };
    cube.boxSize = { 0.4f, 0.7f, 1.0f };
    cube.opacity = 0.5f;
    cube.fillOpacity = 0.8f;
    FillCase flat { "planar box of zero depth: a scale of a million along z", 1 };
    flat.boxSize = { 0.6f, 0.6f, 0.0f };
    flat.position = { 0.0f, 0.0f, 8e-7f };
    flat.depthCulling = true;
    flat.depthHardness = 0.5f;

    for (const FillCase& c : { uniform, direct, uvClamped, uvRotated, planar, planarDepth, planarHardDepth, planarAngle,
             planarHardAngle, spherical, cylindrical, caps, cube, flat }) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<EngineResult> result = render(c);
        ASSERT_NE(result, nullptr);
        ASSERT_EQ(result->status(), EngineResult::TextureDelivered);
        const std::vector<uint8_t> pixels = texels(*result);
        ASSERT_FALSE(pixels.empty());
        const QString verdict = modelVerdict(c, pixels);
        EXPECT_TRUE(verdict.endsWith(QStringLiteral(" mismatched 0"))) << verdict.toStdString();
    }
}

// A texture fill in UV projection reads back as the texture moved by the UV transformation: ImageMagick counts
// the texels more than one step off (compare -metric AE with a one-step fuzz), which must be none. A texel
// centre of the output lands on a texel centre of the texture, so linear filtering reads it unmixed too, the
// edges included where the texture repeats.
void FillPixelsTest::expectTextureFillReadsBackAsTheTexture(int filtering)
{
    struct Row
    {
        const char* name;
        int wrap;
        float shift; // of the translation along u, in texture widths
    };
    const Row rows[] = {
        { "in place, repeated", 3, 0.0f },
        { "half a width along u, repeated", 3, 0.5f },
        { "a quarter along u, clamped: the first quarter gets nothing", 0, 0.25f },
    };
    const std::vector<uint8_t> source = testTexturePixels();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FillCase c { row.name, 0, row.wrap };
        c.texture = true;
        c.filtering = filtering;
        c.uv = { row.shift, 0.0f, 0.0f, 1.0f, 1.0f };
        std::unique_ptr<EngineResult> result = render(c);
        ASSERT_NE(result, nullptr);
        ASSERT_EQ(result->status(), EngineResult::TextureDelivered);
        const std::vector<uint8_t> seen = texels(*result);
        ASSERT_FALSE(seen.empty());
        std::vector<uint8_t> want(seen.size(), 0);
        const int shift = int(std::lround(row.shift * kSize));
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                int from = x - shift;
                if (from < 0 && row.wrap == 0)
                    continue;
                from = (from + kSize) % kSize;
                std::copy_n(
                    &source[(size_t(y) * kSize + size_t(from)) * 4], 4, &want[(size_t(y) * kSize + size_t(x)) * 4]);
            }
        const auto png = [&](const std::vector<uint8_t>& pixels, const char* name) {
            const QString path = dir.filePath(QString::fromLatin1(name));
            EXPECT_TRUE(QImage(pixels.data(), kSize, kSize, QImage::Format_RGBA8888).save(path));
            return path;
        };
        QProcess compare;
        compare.start(QStringLiteral("compare"),
            { QStringLiteral("-metric"), QStringLiteral("AE"), QStringLiteral("-fuzz"), QStringLiteral("0.4%"),
                png(seen, "seen.png"), png(want, "want.png"), QStringLiteral("null:") });
        ASSERT_TRUE(compare.waitForFinished(60000));
        EXPECT_EQ(QString::fromUtf8(compare.readAllStandardError()).trimmed(), QStringLiteral("0"));
    }
}

TEST_F(FillPixelsTest, ATextureFillInUvProjectionReadsBackAsTheTexture)
{
    expectTextureFillReadsBackAsTheTexture(1); // nearest
}

// Where the device affords it the sampler asks for anisotropy 4 with linear filtering, and an anisotropic filter
// like llvmpipe's weighs the neighbours of even a one-to-one footprint (about a fifth on each side), so these rows
// need a context without it: llvmpipe's own choice leaves it out, and ctest runs them once more with Mesa told to
// hide GL_EXT_texture_filter_anisotropic.
TEST_F(FillPixelsTest, ATextureFillInUvProjectionReadsBackAsTheTextureWithLinearFiltering)
{
    if (OglUtils::glCapabilities().textureFilterAnisotropic && engineAffordsAnisotropy())
        GTEST_SKIP()
            << "the context filters anisotropically; run with "
               "MESA_EXTENSION_OVERRIDE=\"-GL_EXT_texture_filter_anisotropic -GL_ARB_texture_filter_anisotropic\"";
    const struct
    {
        const char* name;
        int filtering;
    } modes[] = { { "trilinear", 0 }, { "high quality", 2 } };
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.name);
        expectTextureFillReadsBackAsTheTexture(mode.filtering);
    }
}

// A bitmap fill in UV projection, nearest filtering, repeated, against a Pillow/numpy model of its sampling and of
// the sRGB decode: every texel within one step. The UV scales keep texel centres off the bitmap's texel edges.
TEST_F(FillPixelsTest, ABitmapFillMatchesAModelOfItsSampling)
{
    struct Row
    {
        const char* name;
        int colorSpace;
        std::array<float, 5> uv;
        float opacity;
    };
    const Row rows[] = {
        { "sRGB, magnified twice", 2, { 0.0f, 0.0f, 0.0f, 0.5f, 0.5f }, 1.0f },
        { "linear, moved and stretched, source at 0.6", 1, { 0.3f, 0.1f, 0.0f, 0.5f, 0.25f }, 0.6f },
        { "sRGB, turned by a sixth of a right angle", 2, { 0.0f, 0.0f, float(kPi / 12), 0.5f, 0.5f }, 1.0f },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FillCase c { row.name, 0 };
        c.texture = true;
        c.filtering = 1;
        c.bitmapColorSpace = row.colorSpace;
        c.uv = row.uv;
        c.opacity = row.opacity;
        std::unique_ptr<EngineResult> result = render(c);
        ASSERT_NE(result, nullptr);
        ASSERT_EQ(result->status(), EngineResult::TextureDelivered);
        const std::vector<uint8_t> seen = texels(*result);
        ASSERT_FALSE(seen.empty());
        QJsonObject p;
        p["size"] = kSize;
        p["png"] = quad.dir.filePath(QStringLiteral("texture.png"));
        QJsonArray uv;
        for (float f : row.uv)
            uv.append(double(f));
        p["uv"] = uv;
        p["srgb"] = row.colorSpace == 2;
        p["opacity"] = double(row.opacity);
        const QString verdict = runModel("bitmap_fill_model.py", p, seen);
        EXPECT_TRUE(verdict.endsWith(QStringLiteral(" mismatched 0"))) << verdict.toStdString();
    }
}

// A bitmap fill in planar projection onto the quad, drawn through the mesh, against the same model given the
// box: every texel within one step. The boxes keep texel centres off the bitmap's texel edges.
TEST_F(FillPixelsTest, APlanarBitmapFillMatchesAModelOfItsProjection)
{
    struct Row
    {
        const char* name;
        std::array<float, 3> position;
        float turn; // about z
        std::array<float, 3> boxSize;
        int dddWrap;
        int colorSpace;
        std::array<float, 5> uv;
    };
    const Row rows[] = {
        { "a box off the centre, turned a twelfth of a turn, linear", { 0.05f, -0.1f, 0.0f }, float(kPi / 6),
            { 0.7f, 0.6f, 1.0f }, 0, 1, { 0, 0, 0, 1, 1 } },
        { "a small box repeated, moved along u, sRGB", { 0.0f, 0.0f, 0.3f }, 0.0f, { 0.3f, 0.45f, 2.0f }, 1, 2,
            { 0.1f, 0.0f, 0.0f, 1.0f, 1.0f } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FillCase c { row.name, 1 };
        c.texture = true;
        c.filtering = 1;
        c.dddWrap = row.dddWrap;
        c.position = row.position;
        c.euler = { 0.0f, 0.0f, row.turn };
        c.boxSize = row.boxSize;
        c.bitmapColorSpace = row.colorSpace;
        c.uv = row.uv;
        std::unique_ptr<EngineResult> result = render(c);
        QJsonObject planar;
        planar["position"] = jsonArray(row.position);
        planar["euler"] = jsonArray(c.euler);
        planar["boxSize"] = jsonArray(row.boxSize);
        planar["repeat"] = row.dddWrap == 1;
        QJsonObject p;
        p["png"] = quad.dir.filePath(QStringLiteral("texture.png"));
        p["uv"] = jsonArray(row.uv);
        p["srgb"] = row.colorSpace == 2;
        p["opacity"] = 1.0;
        p["planar"] = planar;
        expectModelAgrees("bitmap_fill_model.py", p, result.get());
    }
}

// Ten fills of one bitmap: one decode, shared through the source cache, and the picture is still the bitmap.
TEST_F(FillPixelsTest, TenFillsOfOneBitmapDecodeItOnce)
{
    FillCase c { "ten fills", 0 };
    c.texture = true;
    c.filtering = 1;
    c.copies = 10;
    std::unique_ptr<EngineResult> result = render(c);
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->status(), EngineResult::TextureDelivered);
    EXPECT_EQ(bitmapImage->loads.load(), 1);
    const std::vector<uint8_t> seen = texels(*result);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen, testTexturePixels());
}

// A bitmap whose URL names no resource renders no image: the fill paints the source's own colour, white at the
// source's opacity, over every texel.
TEST_F(FillPixelsTest, ABitmapWithoutResourceFillsWhiteAtTheSourcesOpacity)
{
    FillCase c { "missing bitmap", 0 };
    c.texture = true;
    c.bitmapUrl = "/missing.png";
    c.opacity = 0.5f;
    std::unique_ptr<EngineResult> result = render(c);
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->status(), EngineResult::TextureDelivered);
    const std::vector<uint8_t> seen = texels(*result);
    ASSERT_FALSE(seen.empty());
    int worst = 0;
    for (size_t i = 0; i < seen.size(); i += 4) {
        for (size_t k = 0; k < 3; ++k)
            worst = std::max(worst, 255 - int(seen[i + k]));
        worst = std::max(worst, std::abs(int(seen[i + 3]) - 128));
    }
    EXPECT_LE(worst, 1);
    EXPECT_EQ(bitmapImage->loads.load(), 0);
}

// The resource context given after the document: the document is mirrored again and its bitmap resolves there.
TEST_F(FillPixelsTest, AResourceContextGivenLaterResolvesTheBitmapsAgain)
{
    frontEnd->setResourceContext(nullptr);
    FillCase c { "context after the document", 0 };
    c.texture = true;
    c.filtering = 1;
    std::unique_ptr<EngineResult> result = render(c, nullptr, [this] { frontEnd->setResourceContext(images); });
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->status(), EngineResult::TextureDelivered);
    EXPECT_EQ(texels(*result), testTexturePixels());
}

// Levels over a colour fill: gamma 2 between inner ranges, an empty input range (a step at its minimum) and no
// levels record at all (the input unchanged). Alpha stays; every texel within one 1/255 step.
TEST_F(FillPixelsTest, LevelsOverAFillRemapTheColourOnly)
{
    struct Row
    {
        const char* name;
        bool hasRecord;
        float inMin, inMax, gamma, outMin, outMax;
        std::array<double, 3> want;
    };
    const auto gamma2 = [](double c) { return std::pow((c - 0.1) / 0.8, 2.0) * 0.8 + 0.2; };
    const Row rows[] = {
        { "gamma 2", true, 0.1f, 0.9f, 2.0f, 0.2f, 1.0f, { gamma2(0.2), gamma2(0.6), gamma2(0.9) } },
        { "an empty input range steps at its minimum", true, 0.5f, 0.5f, 1.0f, 0.25f, 0.75f, { 0.25, 0.75, 0.75 } },
        { "no levels record", false, 0, 0, 0, 0, 0, { 0.2, 0.6, 0.9 } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto levels = std::make_unique<DataActionFilterLevels>();
        levels->enabled = true;
        levels->channelTypes = ~0u;
        if (row.hasRecord) {
            auto record = std::make_unique<DataLevels>();
            record->uid = 9000;
            record->inputMinimum = Float3(row.inMin, row.inMin, row.inMin);
            record->inputMaximum = Float3(row.inMax, row.inMax, row.inMax);
            record->gamma = Float3(row.gamma, row.gamma, row.gamma);
            record->outputMinimum = Float3(row.outMin, row.outMin, row.outMin);
            record->outputMaximum = Float3(row.outMax, row.outMax, row.outMax);
            levels->levels.reset(std::move(record));
        }
        std::unique_ptr<EngineResult> result = render(FillCase { row.name, 0 }, std::move(levels));
        ASSERT_NE(result, nullptr);
        ASSERT_EQ(result->status(), EngineResult::TextureDelivered);
        const std::vector<uint8_t> pixels = texels(*result);
        ASSERT_FALSE(pixels.empty());
        int worst = 0;
        for (size_t i = 0; i < pixels.size(); i += 4) {
            for (size_t k = 0; k < 3; ++k)
                worst = std::max(worst, std::abs(int(pixels[i + k]) - int(std::lround(row.want[k] * 255))));
            worst = std::max(worst, std::abs(int(pixels[i + 3]) - 255));
        }
        EXPECT_LE(worst, 1) << "first texel " << int(pixels[0]) << " " << int(pixels[1]) << " " << int(pixels[2]) << " "
                            << int(pixels[3]);
    }
}

// Compare filters in pixels, checked by an independent numpy model (tests/data/compare_filter_model.py) within
// one 1/255 step: the operands, the three operations with their transitions and the blending of the mask.
class ComparePixelsTest : public FillPixelsTest
{
protected:
    struct Operands
    {
        int left = DataCompareOperand_Destination;
        int right = DataCompareOperand_Value;
        const char* leftModel = "texture"; // what the model reads: "texture", "colour" or "none" (the offset)
        const char* rightModel = "none";
        float leftOffset = 0.0f;
        float rightOffset = 0.0f;
    };
    struct Row
    {
        const char* name;
        Operands operands;
        int operation;
        float hardness;
        float tolerance;
        float constant;
        float opacity = 1.0f; // of the mask's Normal blending; below 0 no blending entry (disabled)
        int layerChannel = DataChannelType_BaseColor;
    };

    static std::unique_ptr<DataActionFilterCompareOp> compare(const Row& row)
    {
        auto c = std::make_unique<DataActionFilterCompareOp>();
        c->enabled = true;
        c->channelTypes = ~0u;
        c->operandLeft = DataCompareOperand(row.operands.left);
        c->operandRight = DataCompareOperand(row.operands.right);
        c->operation = DataCompareOperation(row.operation);
        c->hardness = row.hardness;
        c->tolerance = row.tolerance;
        c->constantValue = row.constant;
        c->layerChannel = DataChannelType(row.layerChannel);
        if (row.opacity >= 0.0f) {
            DataBlending b;
            b.channelTypes = ~0u;
            b.blendingMode = DataBlendingMode_Normal;
            b.opacity = row.opacity;
            c->perChannelBlending.push_back(b);
        }
        return c;
    }

    // Two layers: the texture fill at the bottom, a colour fill above it whose mask stack holds the compare.
    std::unique_ptr<EngineResult> renderInMask(const Row& row)
    {
        std::unique_ptr<DataMaterial> material = newTextureSet();
        DataStackLayers& layers = *material->stacks[0]->stack;
        for (bool top : { false, true }) {
            std::unique_ptr<DataLayerColor> layer = newLayer();
            auto actions = std::make_unique<DataStackActions>();
            actions->uid = uid++;
            FillCase c { "layer", 0 };
            c.texture = !top;
            c.filtering = 1;
            actions->items.pushBack(fill(c));
            layer->actions.reset(std::move(actions));
            if (top) {
                auto mask = std::make_unique<DataStackActions>();
                mask->uid = uid++;
                std::unique_ptr<DataActionFilterCompareOp> filter = compare(row);
                filter->uid = uid++;
                mask->items.pushBack(std::move(filter));
                layer->maskActions.reset(std::move(mask));
                layer->maskEnabled = true;
                layer->maskInitial = DataMaskInitial_All;
            }
            layers.items.pushBack(std::move(layer));
        }
        return deliver(std::move(material));
    }

    void expectModel(const Row& row, const char* compose, EngineResult* result)
    {
        QJsonObject p;
        p["left"] = row.operands.leftModel;
        p["right"] = row.operands.rightModel;
        p["leftOffset"] = double(row.operands.leftOffset);
        p["rightOffset"] = double(row.operands.rightOffset);
        p["operation"] = row.operation;
        p["hardness"] = double(row.hardness);
        p["tolerance"] = double(row.tolerance);
        p["opacity"] = double(std::max(row.opacity, 0.0f)); // a disabled blending lays nothing over
        p["compose"] = compose;
        p["colour"] = QJsonArray { double(kColour[0]), double(kColour[1]), double(kColour[2]) };
        expectModelAgrees("compare_filter_model.py", p, result);
    }
};

// The filter right above a texture fill in the layer's content: the image below against a constant.
TEST_F(ComparePixelsTest, TheMaskOfAComparisonIsLaidOverTheImageBelow)
{
    Operands below;
    below.rightOffset = 0.5f;
    Operands constants;
    constants.left = DataCompareOperand_Value;
    constants.leftModel = "none";
    constants.leftOffset = 0.3f;
    constants.rightOffset = 0.3f;
    Operands layerSourceInContent = below;
    layerSourceInContent.right = DataCompareOperand_LayerSource;
    layerSourceInContent.rightOffset = 0.5f; // no pin outside a mask stack: the base colour's mean default
    const Row rows[] = {
        { "greater, hardness 0: the transition spans -0.5 to 0.5", below, 2, 0.0f, 0.0f, 0.5f },
        { "lower, hardness 0.6", { below.left, below.right, "texture", "none", 0.0f, 0.4f }, 1, 0.6f, 0.0f, 0.4f },
        { "close to, tolerance 0.2, hardness 0.3", { below.left, below.right, "texture", "none", 0.0f, 0.5f }, 0, 0.3f,
            0.2f, 0.5f },
        { "greater, hardness 1 is a step", { below.left, below.right, "texture", "none", 0.0f, 0.45f }, 2, 1.0f, 0.0f,
            0.45f },
        { "close to, hardness 1 is a step", { below.left, below.right, "texture", "none", 0.0f, 0.5f }, 0, 1.0f, 0.1f,
            0.5f },
        { "two equal constants are close: white", constants, 0, 0.5f, 0.05f, 0.3f },
        { "close to with tolerance 0: black", { below.left, below.right, "texture", "none", 0.0f, 0.5f }, 0, 0.5f, 0.0f,
            0.5f },
        { "operation 3 is lower", { below.left, below.right, "texture", "none", 0.0f, 0.6f }, 3, 0.2f, 0.0f, 0.6f },
        { "Normal at 0.5", { below.left, below.right, "texture", "none", 0.0f, 0.5f }, 2, 0.5f, 0.0f, 0.5f, 0.5f },
        { "no blending entry: disabled", below, 2, 0.0f, 0.0f, 0.5f, -1.0f },
        { "the layer's own content outside its mask reads its default", layerSourceInContent, 2, 0.0f, 0.0f, 0.0f },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FillCase c { row.name, 0 };
        c.texture = true;
        c.filtering = 1;
        std::unique_ptr<EngineResult> result = render(c, compare(row));
        expectModel(row, "filter", result.get());
    }
}

// The filter in the upper layer's mask stack reads the layers below, or the layer's own content, in the
// layer channel; a channel the texture set lacks reads its default value only.
TEST_F(ComparePixelsTest, InALayersMaskTheLayerOperandsReadTheLayerChannel)
{
    Operands layersBelow;
    layersBelow.left = DataCompareOperand_LayerDestination;
    layersBelow.leftOffset = 0.5f;
    layersBelow.rightOffset = 0.5f;
    Operands ownContent;
    ownContent.left = DataCompareOperand_LayerSource;
    ownContent.leftModel = "colour";
    ownContent.leftOffset = 0.5f;
    ownContent.rightOffset = 0.55f;
    Operands absentChannel = layersBelow;
    absentChannel.leftModel = "none";
    absentChannel.leftOffset = 0.3f; // roughness
    absentChannel.rightOffset = 0.25f;
    const Row rows[] = {
        { "the layers below, greater than 0.5", layersBelow, 2, 0.5f, 0.0f, 0.5f },
        { "the layer's own content (mean 0.567) is greater than 0.55", ownContent, 2, 1.0f, 0.0f, 0.55f },
        { "roughness, which the texture set lacks, reads 0.3: not lower than 0.25", absentChannel, 1, 1.0f, 0.0f, 0.25f,
            1.0f, DataChannelType_Roughness },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<EngineResult> result = renderInMask(row);
        expectModel(row, "mask", result.get());
    }
}

// Colour selections on the texture set's ID map (the test bitmap), checked by an independent numpy model
// (tests/data/colour_selection_model.py) within one 1/255 step: over a plain colour in the layer's content,
// and in a layer's mask stack, where it writes one component.
class ColourSelectionPixelsTest : public FillPixelsTest
{
protected:
    struct Row
    {
        const char* name;
        std::vector<std::array<float, 3>> picked; // in 1/255 steps
        float tolerance;
        float hardness;
        std::array<float, 3> output { 1.0f, 0.0f, 0.0f };
    };

    static std::unique_ptr<DataActionFilterColorSelection> selection(
        const Row& row, uint64_t& uid, const char* bitmapUrl = "/texture.png")
    {
        auto f = std::make_unique<DataActionFilterColorSelection>();
        f->uid = uid++;
        f->enabled = true;
        f->channelTypes = ~0u;
        f->outputColor = Float3(row.output[0], row.output[1], row.output[2]);
        for (const std::array<float, 3>& c : row.picked) {
            DataColor picked;
            picked.value = Float3(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f);
            f->selectedColors.push_back(picked);
        }
        f->tolerance = row.tolerance;
        f->hardness = row.hardness;
        auto image = std::make_unique<DataBitmap>();
        image->uid = uid++;
        image->urlToBitmapRes = bitmapUrl;
        image->colorSpace = DataColorSpace_Linear;
        f->sourceBitmap.reset(std::move(image));
        return f;
    }

    // One layer: a plain colour, the selection above it in the content or, with `inMask`, over a layer of the
    // ID map's own colours in the mask stack of the plain colour's layer (starting empty).
    std::unique_ptr<EngineResult> renderSelection(const Row& row, bool inMask, const char* bitmapUrl = "/texture.png")
    {
        std::unique_ptr<DataMaterial> material = newTextureSet();
        DataAdditionalMap id;
        id.usage = DataAdditionalMapUsage_ID;
        id.urlToBitmapRes = "/texture.png";
        material->additionalMaps.push_back(id);
        DataStackLayers& layers = *material->stacks[0]->stack;
        if (inMask) {
            std::unique_ptr<DataLayerColor> below = newLayer();
            auto actions = std::make_unique<DataStackActions>();
            actions->uid = uid++;
            FillCase c { "ID map", 0 };
            c.texture = true;
            c.filtering = 1;
            actions->items.pushBack(fill(c));
            below->actions.reset(std::move(actions));
            layers.items.pushBack(std::move(below));
        }
        std::unique_ptr<DataLayerColor> layer = newLayer();
        auto actions = std::make_unique<DataStackActions>();
        actions->uid = uid++;
        actions->items.pushBack(fill(FillCase { "colour", 0 }));
        if (inMask) {
            auto mask = std::make_unique<DataStackActions>();
            mask->uid = uid++;
            mask->items.pushBack(selection(row, uid, bitmapUrl));
            layer->maskActions.reset(std::move(mask));
            layer->maskEnabled = true;
            layer->maskInitial = DataMaskInitial_None;
        } else {
            actions->items.pushBack(selection(row, uid, bitmapUrl));
        }
        layer->actions.reset(std::move(actions));
        layers.items.pushBack(std::move(layer));
        return deliver(std::move(material));
    }

    void expectModel(const Row& row, const char* compose, EngineResult* result, bool grey = false)
    {
        const auto array = [](const std::array<float, 3>& v, float scale) {
            return QJsonArray { double(v[0] * scale), double(v[1] * scale), double(v[2] * scale) };
        };
        QJsonArray picked;
        for (const std::array<float, 3>& c : row.picked)
            picked.append(array(c, 1.0f / 255.0f));
        QJsonObject p;
        p["picked"] = picked;
        p["tolerance"] = double(row.tolerance);
        p["hardness"] = double(row.hardness);
        p["output"] = array(row.output, 1.0f);
        p["colour"] = array(kColour, 1.0f);
        p["compose"] = compose;
        p["grey"] = grey;
        expectModelAgrees("colour_selection_model.py", p, result);
    }
};

// The hard tolerance lies between two distances the bitmap has (d^2 = 1600 and 1601 steps^2).
const float kBetweenDistances = std::sqrt(1600.5f) / 255.0f;

TEST_F(ColourSelectionPixelsTest, TheOutputColourCoversTheTexelsCloseToAPickedColour)
{
    const Row rows[] = {
        { "soft", { { 128, 64, 0 } }, 0.4f, 0.5f },
        { "hardness 1: full up to exactly the tolerance", { { 128, 64, 0 }, { 30, 200, 255 } }, kBetweenDistances,
            1.0f },
        { "hardness 0: falling from distance 0", { { 200, 100, 255 } }, 0.5f, 0.0f, { 0.1f, 0.9f, 0.3f } },
        { "five picked colours", { { 0, 0, 0 }, { 255, 255, 255 }, { 40, 220, 0 }, { 220, 40, 255 }, { 128, 128, 0 } },
            0.2f, 0.3f },
        { "no picked colour covers nothing", {}, 0.4f, 0.5f },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<EngineResult> result = renderSelection(row, false);
        expectModel(row, "filter", result.get());
    }
}

TEST_F(ColourSelectionPixelsTest, InAMaskItMovesTheMaskTowardsTheOutputColoursMean)
{
    const Row row { "mask", { { 128, 64, 0 } }, 0.4f, 0.5f, { 1.0f, 0.5f, 0.0f } };
    std::unique_ptr<EngineResult> result = renderSelection(row, true);
    expectModel(row, "mask", result.get());
}

// A grey source bitmap (one 8-bit component, (x + y) mod 256) is compared with the mean of each picked colour:
// picked colours far from grey tell this apart from a distance in RGB.
TEST_F(ColourSelectionPixelsTest, AGreySourceIsComparedWithThePickedColoursMeans)
{
    std::vector<uint8_t> grey(size_t(kSize) * kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            grey[size_t(y) * kSize + size_t(x)] = uint8_t(x + y);
    ASSERT_TRUE(QImage(grey.data(), kSize, kSize, kSize, QImage::Format_Grayscale8)
                    .mirrored(false, true)
                    .save(quad.dir.filePath(QStringLiteral("grey.png"))));
    Owner<ResourceImage> greyImage(
        new ResourceImage(QStringLiteral("grey.png"), QUrl(QStringLiteral("/grey.png")), images, "v1"));
    const Row rows[] = {
        { "soft, one colour", { { 220, 100, 10 } }, 0.3f, 0.5f },
        { "hard, two colours", { { 0, 40, 200 }, { 255, 0, 0 } }, 40.5f / 255.0f, 1.0f, { 0.2f, 0.9f, 0.4f } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<EngineResult> result = renderSelection(row, false, "/grey.png");
        expectModel(row, "filter", result.get(), true);
    }
}

// A colour selection without a source bitmap covers nothing: the image below comes through unchanged.
TEST_F(FillPixelsTest, AColourSelectionWithoutABitmapLeavesTheImageBelow)
{
    auto selection = std::make_unique<DataActionFilterColorSelection>();
    selection->enabled = true;
    selection->channelTypes = ~0u;
    selection->outputColor = Float3(1, 0, 0);
    DataColor picked;
    picked.value = Float3(0.5f, 0.5f, 0.5f);
    selection->selectedColors.push_back(picked);
    selection->tolerance = 1.0f;
    selection->hardness = 0.5f;
    FillCase c { "texture", 0 };
    c.texture = true;
    c.filtering = 1;
    std::unique_ptr<EngineResult> result = render(c, std::move(selection));
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->status(), EngineResult::TextureDelivered);
    const std::vector<uint8_t> pixels = texels(*result);
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(pixels, testTexturePixels());
}

} // namespace
} // namespace Qvx::PaintEngine::Test
