// Histograms: the data and its robust maximum, the shared display options, the generator against a render
// service that answers with real textures counted on the GPU (checked against numpy), its one-request-in-flight
// rule, and the view's drawing (checked against a PIL drawing).

#include "gpgpu/src/Histogram.h"

#include "HistogramRendering.h"
#include "data/src/DataType.h"
#include "testsupport/src/GlTestContext.h"
#include "views/src/Histogram.h"
#include "views/src/HistogramDisplayOptions.h"
#include "views/src/HistogramGenerator.h"
#include "views/src/HistogramView.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <random>

namespace ViewsTest {
namespace {

using Qvx::Histogram;
using Qvx::HistogramComponent;
using Qvx::HistogramDataForSource;
using Qvx::HistogramGenerator;

// The display maximum is worked out from c.bins, since the parameter has been moved from by then.
// The bins therefore have to be in place before robustMaximum() runs.
HistogramComponent component(std::vector<int> bins, float min = 0.f, float max = 1.f)
{
    HistogramComponent c;
    c.bins = std::move(bins);
    c.rangeMin = min;
    c.rangeMax = max;
    c.displayMaximum = HistogramComponent::robustMaximum(c.bins);
    return c;
}

// The span runs from the first to the last non-zero bin. The expected value is the mean plus five
// deviations, both with integer division, capped at the largest bin. In the twenty-bin case the
// mean is 1190 / 20 = 59 and the deviation 1872 / 20 = 93, so 59 + 5 x 93 = 524 stays well below
// the 1000. With no count at all, or no bins, the answer is 1, while a sparse span can truncate to
// 0. Code that divides by the result has to handle that 0.
TEST(HistogramData, TheRobustMaximumIgnoresOneFullBinAndASparseSpanGivesZero)
{
    const struct
    {
        std::vector<int> bins;
        int expected;
    } cases[] = {
        { { 0, 3, 0, 0, 5, 0 }, 5 }, // span (3, 0, 0, 5): mean 2, deviation 2, min(12, 5)
        { { 1, 0, 0, 0, 1 }, 0 }, // mean 0, deviation 0
        { { 10, 10, 10, 1000 }, 1000 }, // mean 257, deviation 371: 2112 is above the largest
        // mean 59, deviation (19 x 49 + 941) / 20 = 93: 59 + 465
        { { 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 1000 }, 524 },
        { { 0, 0, 0 }, 1 },
        { {}, 1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(HistogramComponent::robustMaximum(c.bins), c.expected) << ::testing::PrintToString(c.bins);
}

TEST(HistogramData, OccupiedRangesComponentsAndValueRanges)
{
    // The only count in the last of 4 bins over [0, 2]: one bin width below the top.
    EXPECT_EQ(component({ 0, 0, 0, 3 }, 0.f, 2.f).occupiedRange(), std::make_pair(1.5f, 2.f));
    // Bins are 0.5 wide here, so the two occupied ones, 1 and 2, cover 0.5 to 1.5: the lower edge
    // of the first to the upper edge of the last.
    EXPECT_EQ(component({ 0, 1, 1, 0 }, 0.f, 2.f).occupiedRange(), std::make_pair(0.5f, 1.5f));
    // With nothing counted there is no first or last bin, and the whole range comes back instead
    // of an empty one.
    EXPECT_EQ(component({ 0, 0, 0, 0 }, -1.f, 2.f).occupiedRange(), std::make_pair(-1.f, 2.f));
    // A default component has an inverted range, the largest float as its minimum and the negative
    // of it as its maximum. Merging it with a real range by min and max leaves the real range
    // unchanged.
    const HistogramComponent empty;
    EXPECT_EQ(empty.rangeMin, 3.4028235e38f);
    EXPECT_EQ(empty.rangeMax, -3.4028235e38f);
    EXPECT_EQ(empty.displayMaximum, 0);

    // A histogram of one component answers with it whatever the mask, including 0 and bits that
    // have no component behind them. The grey channel drawn under mask 7 further down depends on
    // this.
    const Histogram grey({ component({ 0, 4, 0, 0 }, 0.f, 1.f) });
    for (int mask : { 0, 1, 2, 4, 7, 8, 16 })
        EXPECT_EQ(&grey.component(mask), &grey.componentAt(0)) << mask;

    // Five components with different ranges and counts, so that a wrong pick shows in the numbers.
    // Bit i of a mask stands for component i: 4 is component 2 and 16 is component 4.
    const Histogram colour({ component({ 1, 9 }, 0.f, 1.f), component({ 5, 5 }, -1.f, 1.f),
        component({ 0, 2 }, 0.f, 3.f), component({ 7, 7 }, 0.f, 1.f), component({ 30, 1 }, 0.f, 1.f) });
    EXPECT_EQ(&colour.component(4), &colour.componentAt(2));
    EXPECT_EQ(&colour.component(7), &colour.componentAt(2)) << "the highest bit";
    EXPECT_EQ(&colour.component(16), &colour.componentAt(4));
    EXPECT_EQ(&colour.component(0), &colour.componentAt(0));
    EXPECT_EQ(colour.displayMaximum(0), 0);
    // Mask 3 takes the larger of two display maxima. Bins (1, 9) have mean 5 and deviation 4, and
    // 25 is capped at 9; bins (5, 5) have deviation 0 and give 5.
    EXPECT_EQ(colour.displayMaximum(3), 9);
    // The ranges of components 0, 1 and 2 are united: 0 to 1, -1 to 1 and 0 to 3 make -1 to 3.
    EXPECT_EQ(colour.valueRange(7), std::make_pair(-1.f, 3.f));
    EXPECT_EQ(colour.valueRange(8), std::make_pair(0.f, 1.f));
    // No bit set means nothing was merged, so the inverted starting pair is returned. A caller has
    // to expect a minimum above the maximum here.
    EXPECT_EQ(colour.valueRange(0), std::make_pair(3.4028235e38f, -3.4028235e38f));
    // 63 has bit 5 set, beyond the five components a histogram can hold. The constructor keeps the
    // same limit and refuses six components.
    EXPECT_THROW(colour.displayMaximum(63), std::length_error) << "six bits";
    EXPECT_THROW(Histogram(std::vector<HistogramComponent>(6)), std::length_error);
}

TEST(HistogramData, DisplayOptionsAlwaysShowZeroToOneAndIgnoreTinyChanges)
{
    Qvx::HistogramDisplayOptions options;
    QSignalSpy range(&options, &Qvx::HistogramDisplayOptions::rangeChanged);
    QSignalSpy component(&options, &Qvx::HistogramDisplayOptions::componentChanged);
    EXPECT_EQ(options.component(), 7);
    EXPECT_FALSE(options.unclamped());

    options.setRange(0.2f, 0.8f);
    EXPECT_EQ(range.count(), 0) << "widened to 0 .. 1, which it is";
    options.setRange(-0.5f, 3.f);
    EXPECT_EQ(range.count(), 1);
    EXPECT_EQ(options.rangeMin(), -0.5f);
    EXPECT_EQ(options.rangeMax(), 3.f);
    // The span is 3.5, so changes up to about 0.0035 count as noise, and 0.0004 is far below that.
    // The stored minimum stays at -0.5 as well, so the small change is dropped and not merely left
    // unannounced.
    options.setRange(-0.5004f, 3.f);
    EXPECT_EQ(range.count(), 1) << "below 0.001 of the span";
    EXPECT_EQ(options.rangeMin(), -0.5f);

    // 7 is the default, so setting it announces nothing. Of the three calls just the change from 7
    // to 1 emits the signal.
    options.setComponent(7);
    options.setComponent(1);
    options.setComponent(1);
    EXPECT_EQ(component.count(), 1);
}

// 64 x 32 RGBA8 texels of random bytes, a tenth of them transparent; also written to `path` as floats.
std::vector<float> randomTexels(int width, int height, const QString& path, int redLow = 0, int redHigh = 255)
{
    // A fixed seed gives the same texels on each run, so a difference from the numpy counts can be
    // reproduced.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> red(redLow, redHigh);
    std::vector<float> texels(size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i < texels.size(); i += 4) {
        // Values are whole bytes divided by 255, so storing them in an RGBA8 texture loses nothing
        // and the GPU counts the same numbers that the script reads from the file.
        texels[i] = float(red(random)) / 255.f;
        texels[i + 1] = float(byte(random)) / 255.f;
        texels[i + 2] = float(byte(random)) / 255.f;
        // i / 4 is the texel index, so texels 3, 13, 23 and so on get alpha 0. Setting the lowest
        // bit elsewhere keeps alpha at 1 / 255 or more; a random 0 would otherwise drop further
        // texels and upset the count the colour test expects.
        texels[i + 3] = (i / 4) % 10 == 3 ? 0.f : float(byte(random) | 1) / 255.f;
    }
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(reinterpret_cast<const char*>(texels.data()), qint64(texels.size() * sizeof(float)));
    return texels;
}

// The four lines of histogram_bins.py.
std::vector<std::vector<int>> numpyBins(const QString& path, int width, int height, int bins, float lo, float hi)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral(LIMNEX_TEST_DATA_DIR "/histogram_bins.py"), path, QString::number(width),
            QString::number(height), QString::number(bins), QString::number(lo), QString::number(hi) });
    // EXPECT is used and not ASSERT because the function returns a value, and the fatal macros
    // work only in functions returning void. A failure here shows up again at the caller as a
    // wrong number of lines.
    EXPECT_TRUE(python.waitForFinished(60000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    std::vector<std::vector<int>> out;
    for (const QByteArray& line : python.readAllStandardOutput().split('\n')) {
        // Splitting at newlines leaves an empty piece after the last one, which would otherwise
        // become an extra component without bins.
        if (line.trimmed().isEmpty())
            continue;
        out.emplace_back();
        for (const QByteArray& n : line.trimmed().split(' '))
            out.back().push_back(n.toInt());
    }
    return out;
}

// Joins the held-requests delegate to one generator and a spy on its results. A test sets a
// source, calls generate(), inspects the held request and answers it by index; the spy then holds
// what was published.
class HistogramGeneration : public HistogramFixture
{
protected:
    void SetUp() override
    {
        HistogramFixture::SetUp();
        // A skip inside the base SetUp() returns from that function alone, so it has to be checked
        // again here before the document and the generator are touched.
        if (IsSkipped())
            return;
        // The two exponents differ, so a request that swapped width and height would not pass the
        // check for (9, 10).
        doc.material.setPrimitive("resolutionLog2", Primitive(Qvx::PaintData::Int2(9, 10)));
        spy = std::make_unique<QSignalSpy>(&generator, &HistogramGenerator::histogramGenerated);
    }
    void TearDown() override
    {
        // The spy and the histograms it recorded go before the base takes down the OpenGL manager
        // and the document. After a skipped SetUp() the pointer is null and the reset does
        // nothing.
        spy.reset();
        HistogramFixture::TearDown();
    }

    HistogramDataForSource published(int i = -1) const
    {
        // A negative index means the latest signal. At least one must have been recorded, which is
        // why the tests check the spy's count before they call this.
        return spy->at(i < 0 ? spy->count() - 1 : i).at(0).value<HistogramDataForSource>();
    }

    QString tempFile(const char* name) const { return QDir(Qvx::testTempDir()).filePath(QLatin1String(name)); }

    HistogramGenerator generator;
    std::unique_ptr<QSignalSpy> spy;
};

TEST_F(HistogramGeneration, AColourChannelIsOneRequestCountedOnTheGpuIntoFiveComponentsAsNumpyCounts)
{
    // The spy keeps signal arguments as QVariant, so published() can read the struct back only if
    // its type is known to Qt's meta-type system.
    EXPECT_NE(QMetaType::type("Qvx::HistogramDataForSource"), 0);
    generator.setSource(fill, 0x1, 1);
    // Setting a source marks the work as pending but sends nothing; the request goes out with
    // generate().
    EXPECT_TRUE(generator.isDirty());
    generator.generate();
    ASSERT_EQ(delegate->held.size(), 1u);
    ASSERT_EQ(delegate->held[0].descs.size(), 1u);
    const Qvx::RenderDesc& desc = delegate->held[0].descs[0];
    EXPECT_EQ(desc.uid, fill.uid());
    EXPECT_EQ(desc.reserved, (std::array<int32_t, 2> { { 0, 0 } }));
    EXPECT_EQ(desc.resolutionLog2, (std::array<int32_t, 2> { { 9, 10 } }));
    EXPECT_EQ(desc.channel, 0x1);
    EXPECT_EQ(desc.output, 1);
    EXPECT_EQ(desc.renderOptions.kind, 1);
    EXPECT_EQ(desc.renderOptions.option0, 0);
    EXPECT_EQ(desc.renderOptions.option1, 2);
    EXPECT_EQ(desc.renderOptions.option2, 0);
    EXPECT_FALSE(desc.renderOptions.flag0 || desc.renderOptions.flag1);
    EXPECT_TRUE(generator.isBusy());
    generator.generate();
    EXPECT_EQ(delegate->held.size(), 1u) << "clean and busy";

    const int w = 64, h = 32;
    const QString path = tempFile("colour.f32");
    // The held callback is run inside answer(), and the generator counts and publishes before it
    // returns. The checks below therefore need no event loop.
    answer(0, uploadTexture(w, h, GL_RGBA8, randomTexels(w, h, path)));
    EXPECT_FALSE(generator.isBusy());
    ASSERT_EQ(spy->count(), 1);
    const HistogramDataForSource data = published();
    EXPECT_EQ(data.source, fill);
    EXPECT_EQ(data.channelType, 0x1);
    EXPECT_EQ(data.renderMode, 1);
    ASSERT_TRUE(data.histogram);
    ASSERT_EQ(data.histogram->componentCount(), 5);
    const std::vector<std::vector<int>> expected = numpyBins(path, w, h, 256, 0.f, 1.f);
    ASSERT_EQ(expected.size(), 4u);
    for (int c = 0; c < 4; ++c) {
        const HistogramComponent& got = data.histogram->componentAt(c);
        EXPECT_EQ(got.bins, expected[size_t(c)]) << "component " << c;
        EXPECT_EQ(got.rangeMin, 0.f);
        EXPECT_EQ(got.rangeMax, 1.f);
        EXPECT_EQ(got.displayMaximum, HistogramComponent::robustMaximum(got.bins));
    }
    const HistogramComponent& sum = data.histogram->componentAt(4);
    // The fifth component is the sum of the first three, bin by bin. The fourth is left out of it.
    for (size_t k = 0; k < 256; ++k)
        ASSERT_EQ(sum.bins[k], expected[0][k] + expected[1][k] + expected[2][k]) << k;
    int counted = 0;
    for (int n : expected[0])
        counted += n;
    // Of the 2048 texels, numbers 3, 13 up to 2043 are transparent: (2048 - 3 + 9) / 10 = 205.
    // That leaves 1843 in each component's bins.
    EXPECT_EQ(counted, w * h - (w * h - 3 + 9) / 10) << "the transparent texels are dropped";
}

TEST_F(HistogramGeneration, AFloatColourChannelIsCountedOverItsOwnRangeInto1024Bins)
{
    doc.addChannel(doc.stack, 0x4000, 6); // a user channel in RGB16F
    generator.setSource(fill, 0x4000, 1);
    generator.generate();
    ASSERT_EQ(delegate->held.size(), 1u);
    const int w = 16, h = 8;
    // Red, green and blue are 2.5 throughout and alpha is 1, so no texel is dropped. The fourth
    // component is expected to start at 2.5 too, which shows that it is not a count of alpha.
    std::vector<float> texels(size_t(w * h * 4), 2.5f);
    for (size_t i = 3; i < texels.size(); i += 4)
        texels[i] = 1.f;
    answer(0, uploadTexture(w, h, GL_RGBA16F, texels));
    ASSERT_EQ(spy->count(), 1);
    const QSharedPointer<Histogram> histogram = published().histogram;
    ASSERT_EQ(histogram->componentCount(), 5);
    for (int c = 0; c < 4; ++c) {
        const HistogramComponent& got = histogram->componentAt(c);
        EXPECT_EQ(got.rangeMin, 2.5f);
        EXPECT_EQ(got.rangeMax, 3.5f) << "one above an empty span";
        ASSERT_EQ(got.bins.size(), 1024u);
        // A value equal to the minimum falls into the first bin, so all 16 x 8 = 128 texels are
        // found there.
        EXPECT_EQ(got.bins[0], w * h) << c;
    }
}

TEST_F(HistogramGeneration, AGreyChannelHasOneComponentThatMaskSevenDrawsWhite)
{
    doc.addChannel(doc.stack, 0x80, 1); // roughness in L8
    generator.setSource(fill, 0x80, 1);
    generator.generate();
    ASSERT_EQ(delegate->held.size(), 1u);
    const int w = 64, h = 32;
    answer(0, uploadTexture(w, h, GL_RGBA8, randomTexels(w, h, tempFile("grey.f32"))));
    ASSERT_EQ(spy->count(), 1);
    const QSharedPointer<Histogram> histogram = published().histogram;
    ASSERT_EQ(histogram->componentCount(), 1);
    EXPECT_EQ(histogram->componentAt(0).bins.size(), 256u);

    // The view keeps its default mask 7. Each of the three bits leads to the single component, so
    // the same columns are drawn in three colours that add up.
    Qvx::HistogramView view;
    view.resize(256, 70);
    view.setHistogram(histogram);
    const QImage image = view.grab().toImage();
    // Some column is drawn to the top of the image area in red, green and blue added: white.
    int white = 0;
    // Row 69 is the bottom row of the 70 pixel view, where a column starts if its bin is not
    // empty. With 256 bins in 256 pixels each bin has a column of its own, and the margin down to
    // 200 leaves room for bins the random texels missed.
    for (int x = 0; x < 256; ++x)
        if (image.pixelColor(x, 69) == QColor(Qt::white))
            ++white;
    EXPECT_GT(white, 200);
}

TEST_F(HistogramGeneration, OneRequestIsInFlightAndAnyNumberOfChangesDuringItCostOneMore)
{
    generator.setSource(fill, 0x1, 1);
    generator.setSource(fill, 0x1, 1);
    generator.generate();
    ASSERT_EQ(delegate->held.size(), 1u);
    // Setting an unchanged source must not drop the request in flight. A different source does, as
    // the test on requests that cannot complete shows.
    generator.setSource(fill, 0x1, 1);
    EXPECT_TRUE(generator.isBusy()) << "the same source changes nothing";

    // The returned pointer does not own the result. It can be used for the notices below only as
    // long as the receiving side holds on to the result it was given. 64 floats are 4 x 4 texels
    // of four.
    TextureResult* result = answer(0, uploadTexture(4, 4, GL_RGBA8, std::vector<float>(64, 1.f)));
    EXPECT_EQ(spy->count(), 1);
    // A fixed-point 1 lands in the last of 256 bins.
    EXPECT_EQ(published().histogram->componentAt(0).bins.back(), 16);
    generator.generate();
    EXPECT_EQ(delegate->held.size(), 1u) << "clean";

    QSignalSpy dirty(&generator, &HistogramGenerator::inputImageDirty);
    // A notice marks the generator dirty and is passed on as inputImageDirty, but no request
    // follows until generate() is called.
    emit result->notifier.dirty();
    EXPECT_EQ(dirty.count(), 1);
    generator.generate();
    ASSERT_EQ(delegate->held.size(), 2u);
    emit result->notifier.dirty();
    emit result->notifier.dirty();
    generator.generate();
    EXPECT_EQ(delegate->held.size(), 2u) << "busy";
    // Completing the request starts the third one without another generate() call, since notices
    // had arrived in between. Alpha is 0 here, so no texel is counted, yet a histogram is still
    // published.
    answer(1, uploadTexture(4, 4, GL_RGBA8, std::vector<float>(64, 0.f)));
    EXPECT_EQ(delegate->held.size(), 3u) << "the two notices cost one further request";
    EXPECT_EQ(spy->count(), 2);
    // An empty answer ends the request without publishing and without asking again, so the number
    // of requests stays at 3.
    answerEmpty(2);
    EXPECT_EQ(spy->count(), 2) << "no result, no histogram";
    EXPECT_FALSE(generator.isBusy());
    EXPECT_EQ(delegate->held.size(), 3u);
}

TEST_F(HistogramGeneration, ARequestThatCannotCompleteNeverLeavesTheGeneratorBusy)
{
    // Refused: nothing queued, the work stays pending.
    Qvx::RenderService::instance().setDelegate(nullptr);
    generator.setSource(fill, 0x1, 1);
    generator.generate();
    EXPECT_FALSE(generator.isBusy());
    EXPECT_TRUE(generator.isDirty());

    // The fixture's pointer is replaced together with the service's delegate, because answer() and
    // the checks read the held requests through it.
    delegate = new HeldRequestsDelegate;
    Qvx::RenderService::instance().setDelegate(delegate);
    // No new setSource() is needed: the refused request left the work pending, and this call picks
    // it up.
    generator.generate();
    ASSERT_EQ(delegate->held.size(), 1u);
    // The delegate goes with the request queued.
    Qvx::RenderService::instance().notifyRenderResultCleanup();
    // The cleanup notice ends the request in flight and leaves the work pending again, as the
    // second request just below shows.
    EXPECT_FALSE(generator.isBusy());
    generator.generate();
    ASSERT_EQ(delegate->held.size(), 2u);
    // Request 0 is answered late, while request 1 is in flight. Its histogram must not be
    // published, and the generator must go on waiting for request 1.
    answer(0, uploadTexture(4, 4, GL_RGBA8, std::vector<float>(64, 1.f)));
    EXPECT_EQ(spy->count(), 0) << "an old request's completion is ignored";
    EXPECT_TRUE(generator.isBusy());

    // A new source forgets the request in flight too.
    generator.setSource(doc.fill(1), 0x1, 1);
    EXPECT_FALSE(generator.isBusy());
    generator.generate();
    ASSERT_EQ(delegate->held.size(), 3u);
    // Request 1 belongs to the previous source. Publishing it would show the old source's
    // histogram under the new one.
    answer(1, uploadTexture(4, 4, GL_RGBA8, std::vector<float>(64, 1.f)));
    EXPECT_EQ(spy->count(), 0);
    answer(2, uploadTexture(4, 4, GL_RGBA8, std::vector<float>(64, 1.f)));
    ASSERT_EQ(spy->count(), 1);
    EXPECT_EQ(published().source, doc.fill(1));

    // A generator that is gone: its completion does nothing.
    auto gone = std::make_unique<HistogramGenerator>();
    gone->setSource(fill, 0x1, 1);
    gone->generate();
    ASSERT_EQ(delegate->held.size(), 4u);
    // The request is still held by the delegate when its generator is destroyed. Nothing is left
    // to check afterwards; the callback has to return without touching the destroyed object.
    gone.reset();
    answer(3, uploadTexture(4, 4, GL_RGBA8, std::vector<float>(64, 1.f)));
}

// The grab of a one-component view against the same bins drawn by PIL.
TEST(HistogramViewDrawing, OneComponentMatchesAnIndependentDrawing)
{
    const int w = 300, h = 70;
    std::vector<int> bins(size_t(w), 0);
    // Multiplying by 37 modulo 101 scatters neighbouring heights between 0 and 100, and columns
    // 141 to 159 are raised by 400. The mean is 75 and the deviation about 53, so the display
    // maximum comes out near 340 and the raised columns go beyond it, which brings the cut at the
    // top into the comparison.
    for (int x = 0; x < w; ++x)
        bins[size_t(x)] = (x * 37) % 101 + (x > 140 && x < 160 ? 400 : 0) + (x % 29 == 0 ? 0 : 1) - 1;
    const auto histogram = QSharedPointer<const Histogram>::create(std::vector<HistogramComponent> { component(bins) });
    Qvx::HistogramView view;
    EXPECT_EQ(view.height(), 70);
    view.resize(w, h);
    view.displayOptions()->setComponent(1);
    view.setHistogram(histogram);
    const QImage grab = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(grab.size(), QSize(w, h));
    // Column 3 holds 3 x 37 - 101 = 10, far too low to reach row 2, so this pixel shows the plot's
    // background. The script is given that colour and draws on the same ground.
    const QColor plot = grab.pixelColor(3, 2);
    const QString actual = QDir(Qvx::testTempDir()).filePath(QStringLiteral("view.png"));
    const QString expected = QDir(Qvx::testTempDir()).filePath(QStringLiteral("pil.png"));
    ASSERT_TRUE(grab.save(actual));

    QStringList arguments { QStringLiteral(LIMNEX_TEST_DATA_DIR "/histogram_drawing.py"), expected, QString::number(w),
        QString::number(h), QString::number(plot.red()), QString::number(plot.green()), QString::number(plot.blue()),
        QString::number(histogram->componentAt(0).displayMaximum) };
    for (int b : bins)
        arguments << QString::number(b);
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), arguments);
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();

    QProcess compare;
    // The AE metric counts differing pixels and prints the number on standard error. The fuzz lets
    // slightly different colours pass as equal, and the null output discards the difference image.
    compare.start(QStringLiteral("compare"),
        { QStringLiteral("-metric"), QStringLiteral("AE"), QStringLiteral("-fuzz"), QStringLiteral("2%"), actual,
            expected, QStringLiteral("null:") });
    ASSERT_TRUE(compare.waitForFinished(60000));
    // The exit code is not checked, since compare also returns non-zero when the images merely
    // differ. The printed count decides, and a text that is no number fails the check on ok
    // instead of passing as 0.
    const QString differing = QString::fromLatin1(compare.readAllStandardError()).trimmed();
    bool ok = false;
    const double pixels = differing.split(QLatin1Char(' ')).value(0).toDouble(&ok);
    ASSERT_TRUE(ok) << differing.toStdString();
    EXPECT_LE(pixels, 4.0) << "differing pixels";
}

TEST(HistogramViewDrawing, ASparseSpanDrawsEveryNonEmptyColumnAtFullHeight)
{
    // Robust maximum 0: a division by zero would draw nothing, or garbage.
    std::vector<int> bins(100, 0);
    // The span covers 81 bins with a sum of 2, so mean and deviation both truncate to 0 and so
    // does the display maximum.
    bins[10] = 1;
    bins[90] = 1;
    const auto histogram = QSharedPointer<const Histogram>::create(std::vector<HistogramComponent> { component(bins) });
    ASSERT_EQ(histogram->componentAt(0).displayMaximum, 0);
    Qvx::HistogramView view;
    view.resize(100, 70);
    view.displayOptions()->setComponent(1);
    view.setHistogram(histogram);
    const QImage image = view.grab().toImage();
    const QColor red(188, 50, 50);
    // Row 10 is near the top and row 69 at the bottom, so both being red means the column runs
    // nearly the full height. Column 50 has an empty bin and must stay clear at the bottom.
    for (int x : { 10, 90 }) {
        EXPECT_EQ(image.pixelColor(x, 10), red) << x;
        EXPECT_EQ(image.pixelColor(x, 69), red) << x;
    }
    EXPECT_NE(image.pixelColor(50, 69), red);
}

TEST(HistogramViewDrawing, TicksFollowTheRangeAndAnyRangeIsDrawnInBoundedTime)
{
    Qvx::HistogramView view;
    view.resize(300, 70);
    view.displayOptions()->setRange(-1.f, 2.f);
    const QImage image = view.grab().toImage();
    const QColor tick(90, 90, 90);
    for (int k = 0; k < 12; ++k) {
        // The span of 3 fills 300 pixels, so ticks 0.25 apart lie 25 pixels apart: k = 1 gives x =
        // 25 and k = 11 gives 275. Pixel 12 lies between the first two and must be free.
        const int x = int(300 * (k * 0.25) / 3.0); // -1, -0.75, ... 1.75
        EXPECT_EQ(image.pixelColor(x, 5), tick) << "tick " << (k * 0.25 - 1);
    }
    EXPECT_NE(image.pixelColor(12, 5), tick);

    // A range of 1e30 would be 4e30 ticks of 0.25: the columns fill instead, and the paint ends.
    view.displayOptions()->setRange(0.f, 1e30f);
    const QImage huge = view.grab().toImage();
    EXPECT_EQ(huge.pixelColor(150, 5), tick);
    EXPECT_EQ(huge.pixelColor(151, 5), tick);
}

} // namespace
} // namespace ViewsTest
