// Instance layers and reference sources in pixels, through the front end, on 256 x 256 RGB8 texture sets whose
// layers hold uniform fills: an instance alone in a second texture set reads back identical to its model alone
// in the first (ImageMagick's absolute-error count is 0); a fill whose reference source names an anchor paints
// what lies below the anchor, with levels as numpy evaluates them, within 1/255.

#include "data/src/UidIndex.h"
#include "paintdata/src/DataActions.h"
#include "paintdata/src/DataLayers.h"
#include "paintdata/src/DataSharedValues.h"
#include "paintdata/src/DataSources.h"
#include "paintengine/tests/support/EveryChannelBlending.h"
#include "paintengine/tests/support/FrontEndFixture.h"
#include "paintengine/tests/support/TexelReadBack.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <array>

namespace Qvx::PaintEngine::Test {
namespace {

using Rgb = std::array<float, 3>;

// The expected rows of the anchor test repeat the numbers of kBelow and kAbove inside a Python
// string, so a change to either colour has to be made there too.
constexpr Rgb kBelow { 0.2f, 0.6f, 0.9f }; // below the anchor
constexpr Rgb kAbove { 0.8f, 0.3f, 0.1f }; // above it, covering it
constexpr Rgb kTint { 0.5f, 0.9f, 0.4f };

// numpy's value of one Python expression per line, as 0..255 integers separated by spaces.
std::vector<std::array<int, 4>> numpyRows(const QString& expressions)
{
    // The argument is pasted into a Python list, so it must be comma-separated expressions that
    // each yield the values of one row. A value v is printed as round(v * 255): 0.36 becomes 91.8
    // and then 92. Lines without exactly four numbers are dropped, and a failed run gives no rows,
    // which the caller notices by comparing the row count with its case count.
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral("-c"),
            QStringLiteral(
                "import numpy as np\nfor c in [%1]:\n    print(' '.join(str(int(round(v * 255))) for v in c))\n")
                .arg(expressions) });
    python.waitForFinished(30000);
    std::vector<std::array<int, 4>> out;
    for (const QString& line : QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        const QStringList v = line.split(' ');
        if (v.size() == 4)
            out.push_back({ v[0].toInt(), v[1].toInt(), v[2].toInt(), v[3].toInt() });
    }
    return out;
}

class LayerSharingPixelsTest : public FrontEndTest
{
protected:
    // Takes ownership of the source and wraps it in a fill for all channels. The opacity argument
    // goes into the fill's per-channel blending and leaves the source's own opacity alone, a
    // difference the anchor test depends on.
    std::unique_ptr<DataActionFill> fillOf(std::unique_ptr<DataSourceBase> source, float opacity = 1.0f)
    {
        auto f = std::make_unique<DataActionFill>();
        f->uid = uid++;
        f->enabled = true;
        f->channelTypes = ~0u;
        f->sources.pushBack(std::move(source));
        f->uvTransformation0.scale = Float2(1, 1);
        f->uvTransformation1.scale = Float2(1, 1);
        f->perChannelBlending.push_back(everyChannel(DataBlendingMode_Normal, opacity));
        return f;
    }
    std::unique_ptr<DataActionFill> colourFill(const Rgb& c, float opacity = 1.0f)
    {
        auto source = std::make_unique<DataSourceUniform>();
        source->uid = uid++;
        source->channelTypes = ~0u;
        // The source stays at full opacity; the opacity passed in acts once, in the fill that
        // wraps it.
        source->opacity = 1.0f;
        source->color = Float3(c[0], c[1], c[2]);
        return fillOf(std::move(source), opacity);
    }
    // Consumes the actions and keeps their order, so the first one in the vector is the bottom of
    // the layer's stack. The mode and opacity given here blend the finished layer and not its
    // single fills.
    std::unique_ptr<DataLayerColor> layerOf(std::vector<std::unique_ptr<DataActionBase>> actions,
        DataBlendingMode mode = DataBlendingMode_Normal, float opacity = 1.0f)
    {
        auto layer = std::make_unique<DataLayerColor>();
        layer->uid = uid++;
        layer->enabled = true;
        layer->perChannelBlending.push_back(everyChannel(mode, opacity));
        auto stack = std::make_unique<DataStackActions>();
        stack->uid = uid++;
        for (auto& a : actions)
            stack->items.pushBack(std::move(a));
        layer->actions.reset(std::move(stack));
        return layer;
    }
    // A new 256 x 256 RGB8 texture set holding `layers`, bottom first; returns its layer stack's uid.
    uint64_t addTextureSet(std::vector<std::unique_ptr<DataLayerBase>> layers)
    {
        std::unique_ptr<DataMaterial> material = makeTextureSet(uid, { DataChannelType_BaseColor }, 0);
        // The resolution is stored as a power of two: 2 to the 8th is 256 in each direction.
        material->resolutionLog2 = Int2(8, 8);
        material->stacks[0]->channels[0]->format = DataChannelFormat_RGB8;
        DataStackLayers& stack = *material->stacks[0]->stack;
        for (auto& l : layers)
            stack.items.pushBack(std::move(l));
        // Each caller needs this uid to register results, and it is read before the material
        // passes to the document.
        const uint64_t stackUid = stack.uid;
        document.materials.pushBack(std::move(material));
        return stackUid;
    }
    // The document set, the stacks' results registered and rendered in one frame.
    std::vector<std::unique_ptr<EngineResult>> render(const std::vector<uint64_t>& stacks)
    {
        // Meant for a newly built document. After an edit sent through update(), the tests call
        // renderResults() directly, so that the change arrives as an update and not as a whole new
        // document.
        frontEnd->setDocument(document);
        return renderResults(stacks);
    }
    // The stacks' results registered anew and rendered in one frame.
    std::vector<std::unique_ptr<EngineResult>> renderResults(const std::vector<uint64_t>& stacks)
    {
        std::vector<std::unique_ptr<EngineResult>> results;
        for (uint64_t stack : stacks) {
            // Results keep the order of the stacks passed in, so the caller can match them by
            // index. Null entries and undelivered results are not filtered here; the callers check
            // for them.
            results.push_back(registerChannel(stack, DataChannelType_BaseColor));
        }
        renderAndWait();
        return results;
    }
    // ImageMagick's count of differing pixels.
    static QString absoluteErrors(const QImage& first, const QImage& second)
    {
        // The directory and both images are removed when the function returns, so the comparison
        // has to finish before then.
        QTemporaryDir dir;
        const QString a = dir.filePath(QStringLiteral("first.png"));
        const QString b = dir.filePath(QStringLiteral("second.png"));
        if (!dir.isValid() || !first.save(a) || !second.save(b))
            return QStringLiteral("not saved");
        QProcess compare;
        // ImageMagick writes the metric to standard error, which is why that stream is read, and
        // the null: output discards the difference image. The count comes back as text, so
        // identical images give the string 0.
        compare.start(QStringLiteral("compare"),
            { QStringLiteral("-metric"), QStringLiteral("AE"), a, b, QStringLiteral("null:") });
        compare.waitForFinished(30000);
        return QString::fromUtf8(compare.readAllStandardError()).trimmed();
    }
    static QImage imageOf(EngineResult& result)
    {
        OglUtils::OglTextureDesc desc;
        // The call also fills in desc, so it has to come before the image is sized from it.
        const std::vector<uint8_t> texels = resultTexels(result, desc);
        QImage image(int(desc.width), int(desc.height), QImage::Format_RGBA8888);
        // Rows are copied in the order they were read back, with no vertical flip. Both images of
        // a comparison are built this way, so the orientation doesn't affect the count.
        for (int y = 0; y < image.height(); ++y)
            std::copy_n(&texels[size_t(y) * desc.width * 4], desc.width * 4, image.scanLine(y));
        return image;
    }

    uint64_t uid = 1;
};

TEST_F(LayerSharingPixelsTest, AnInstanceInAnotherTextureSetReadsBackAsItsModel)
{
    std::vector<std::unique_ptr<DataActionBase>> content;
    content.push_back(colourFill(kBelow));
    // Kept for the edit later on. The content is moved into the layer and then the document, but
    // only the owning pointers move, so the source object stays at the same address.
    auto* firstColour = static_cast<DataSourceUniform*>(static_cast<DataActionFill&>(*content[0]).sources[0]);
    content.push_back(colourFill(kTint, 0.5f));
    std::unique_ptr<DataLayerColor> model = layerOf(std::move(content), DataBlendingMode_Normal, 0.6f);
    const uint64_t modelUid = model->uid;
    std::vector<std::unique_ptr<DataLayerBase>> first;
    first.push_back(std::move(model));
    const uint64_t firstStack = addTextureSet(std::move(first));
    auto instance = std::make_unique<DataLayerInstance>();
    instance->uid = uid++;
    instance->enabled = true;
    // The instance blends at full opacity, so the copy's own 0.6 is the only reduction. Any lower
    // value here would be applied on top of it, and the two texture sets would no longer match.
    instance->perChannelBlending.push_back(everyChannel(DataBlendingMode_Normal, 1.0f));
    instance->model.uid = modelUid;
    std::vector<std::unique_ptr<DataLayerBase>> second;
    second.push_back(std::move(instance));
    const uint64_t secondStack = addTextureSet(std::move(second));

    std::vector<std::unique_ptr<EngineResult>> results = render({ firstStack, secondStack });
    ASSERT_EQ(results.size(), 2u);
    for (const auto& r : results) {
        ASSERT_NE(r, nullptr);
        ASSERT_EQ(r->status(), EngineResult::TextureDelivered);
    }
    const QImage modelImage = imageOf(*results[0]);
    // The model shows something: the layer at 0.6 over nothing.
    EXPECT_EQ(qAlpha(modelImage.pixel(17, 200)), 153);
    EXPECT_EQ(absoluteErrors(modelImage, imageOf(*results[1])), QStringLiteral("0"));

    // An edit of the model's content reaches the instance's copy: both re-render the same.
    firstColour->color = Float3(kAbove[0], kAbove[1], kAbove[2]);
    UidIndex uids;
    uids.registerObject(firstColour);
    frontEnd->update(document, { { firstColour->uid, DataSourceUniform::staticDescriptor(), 0 } }, uids);
    // The new results are registered and rendered before the assignment releases the old ones.
    results = renderResults({ firstStack, secondStack });
    ASSERT_EQ(results[0]->status(), EngineResult::TextureDelivered);
    ASSERT_EQ(results[1]->status(), EngineResult::TextureDelivered);
    const QImage edited = imageOf(*results[0]);
    // Shows that the edit changed the pixels at all. Without it, two results still showing the old
    // colour would pass the equality check that follows.
    EXPECT_NE(absoluteErrors(modelImage, edited), QStringLiteral("0"));
    EXPECT_EQ(absoluteErrors(edited, imageOf(*results[1])), QStringLiteral("0"));
}

TEST_F(LayerSharingPixelsTest, AFillReadingAnAnchorPaintsWhatLiesBelowItThroughItsLevels)
{
    struct Case
    {
        const char* name;
        bool missing;
        // A gamma of 1 means that no levels object is created, so the first case covers a source
        // without levels and not one with neutral values.
        float gamma;
        float opacity; // of the reference source
    };
    const Case cases[] = {
        { "neutral levels: the content below the anchor", false, 1.0f, 1.0f },
        { "gamma 2", false, 2.0f, 1.0f },
        { "the source's opacity is not applied", false, 1.0f, 0.5f },
        { "a missing anchor paints nothing", true, 1.0f, 1.0f },
    };
    // One row per case, in the same order. Gamma 2 squares each component, so 0.2, 0.6, 0.9
    // becomes 0.04, 0.36, 0.81, or 10, 92, 207 in bytes, while alpha stays 1. The half-opacity row
    // equals the first one. The last row is the colour above the anchor, which shows because the
    // reading layer adds nothing.
    const std::vector<std::array<int, 4>> want
        = numpyRows(QStringLiteral("np.array([0.2, 0.6, 0.9, 1.0]), np.append(np.array([0.2, 0.6, 0.9]) ** 2.0, 1.0), "
                                   "np.array([0.2, 0.6, 0.9, 1.0]), np.array([0.8, 0.3, 0.1, 1.0])"));
    ASSERT_EQ(want.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        // Each case starts from an empty document, while the uid counter runs on, so uids are not
        // repeated between cases.
        document = DataDocument();
        std::vector<std::unique_ptr<DataActionBase>> content;
        content.push_back(colourFill(kBelow));
        auto anchor = std::make_unique<DataActionAnchor>();
        anchor->uid = uid++;
        anchor->enabled = true;
        anchor->channelTypes = ~0u;
        const uint64_t anchorUid = anchor->uid;
        content.push_back(std::move(anchor));
        // Covers the first fill completely. If the reference read the finished layer and not the
        // content below the anchor, this colour would appear in the result.
        content.push_back(colourFill(kAbove));

        auto source = std::make_unique<DataSourceReference>();
        source->uid = uid++;
        source->channelTypes = DataChannelType_BaseColor;
        source->opacity = c.opacity;
        auto reference = std::make_unique<DataReference>();
        reference->uid = uid++;
        // Uids are handed out upwards from 1, so the large number stands for an anchor that no
        // object in the document provides.
        reference->source.uid = c.missing ? 999999 : anchorUid;
        reference->sourceLabel = "Anchor";
        source->reference.reset(std::move(reference));
        if (c.gamma != 1.0f) {
            auto levels = std::make_unique<DataLevels>();
            levels->uid = uid++;
            // Both maxima are set to 1 so that the range is kept and gamma alone changes the
            // values.
            levels->inputMaximum = Float3(1, 1, 1);
            levels->gamma = Float3(c.gamma, c.gamma, c.gamma);
            levels->outputMaximum = Float3(1, 1, 1);
            source->levels.reset(std::move(levels));
        }
        std::vector<std::unique_ptr<DataActionBase>> reading;
        reading.push_back(fillOf(std::move(source)));
        std::vector<std::unique_ptr<DataLayerBase>> layers;
        layers.push_back(layerOf(std::move(content)));
        // The reading layer goes on top, where its opaque fill hides the layer that holds the
        // anchor. When the anchor is missing, that lower layer shows through.
        layers.push_back(layerOf(std::move(reading)));
        const uint64_t stack = addTextureSet(std::move(layers));

        std::vector<std::unique_ptr<EngineResult>> results = render({ stack });
        ASSERT_NE(results[0], nullptr);
        ASSERT_EQ(results[0]->status(), EngineResult::TextureDelivered);
        std::array<int, 4> seen {};
        // Compares the whole texture by its worst texel, with one step of 255 allowed for
        // rounding. The texel stored in seen is used only for the failure message.
        EXPECT_LE(worstTexelDifference(*results[0], want[i], seen), 1)
            << "want " << want[i][0] << " " << want[i][1] << " " << want[i][2] << " " << want[i][3] << ", seen "
            << seen[0] << " " << seen[1] << " " << seen[2] << " " << seen[3];
    }
}

} // namespace
} // namespace Qvx::PaintEngine::Test
