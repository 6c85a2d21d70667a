/*
 * Checks a preview engine that paints a uniform colour source as a flat swatch. The fixture builds
 * sources in one data document and runs the engine's computations directly, so pixels, state
 * hashes and refusals are tested without threads. The last test instead registers an engine with a
 * previews manager whose processor runs on another thread, and waits for the update signal before
 * reading the icon.
 */
#include "previewengines/src/DataSourceUniform.h"

#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "datautils/src/PreviewsUtils.h"
#include "paintdata/src/DataSources.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "previews/src/IPreviewsComputation.h"
#include "previews/src/PreviewComputationHints.h"
#include "previews/src/PreviewsManager.h"
#include "utils/src/RunningThread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>

namespace Qvx::PreviewEngines {
namespace {

class DataSourceUniformTest : public ::testing::Test
{
protected:
    DataSourceUniformTest() { PaintData::registerPaintDataClasses(); }

    Object source(float r, float g, float b, float opacity)
    {
        Object made = data.createObject("DataSourceUniform");
        auto* typed = made.as<PaintData::DataSourceUniform>();
        typed->color = PaintData::Float3(r, g, b);
        typed->opacity = opacity;
        // The fixture keeps a handle to the source; `held` is declared after `data`, so the
        // handles go before the document does.
        held.push_back(made);
        return made;
    }
    QImage swatch(const Object& object, QSize size = QSize(4, 4))
    {
        std::unique_ptr<IPreviewsComputation> computation(
            engine.createComputation(object, PreviewComputationHints(size, 1, 1)));
        // Checked on each swatch made here: a uniform colour's computation reports -1 as its cache
        // variant.
        EXPECT_EQ(computation->cacheVariant(), -1);
        return computation->compute(PreviewComputationHints(size, 1, 1)).value(kDefaultPreviewKey);
    }

    DataContext data;
    std::vector<Object> held;
    DataSourceUniform engine;
};

TEST_F(DataSourceUniformTest, SwatchesShowTheEncodedClampedColourAtTheOpacity)
{
    const QColor half = DataSourceUniform::displayColor(1.0f, 0.5f, 0.0f, 1.0f);
    EXPECT_DOUBLE_EQ(half.redF(), 1.0);
    // Colours are given linear and shown sRGB-encoded: 1.055 * 0.5^(1/2.4) - 0.055 = 0.7354.
    EXPECT_NEAR(half.greenF(), 0.7354, 1e-4);
    EXPECT_DOUBLE_EQ(half.blueF(), 0.0);
    EXPECT_DOUBLE_EQ(half.alphaF(), 1.0);

    struct Row
    {
        float r, g, b, opacity;
        QRgb pixel;
    };
    // The bytes are rounded, not truncated: opacity 0.5 gives 127.5, expected as 128, and 0.002 *
    // 12.92 * 255 = 6.6, expected as 7.
    const std::vector<Row> rows = {
        { 2.0f, 0.0f, 1.0f, 1.0f, qRgba(255, 0, 255, 255) }, // above 1 clamps
        { -1.0f, 0.0f, 0.0f, 1.0f, qRgba(255, 0, 0, 255) }, // negative: its absolute value
        { 1.0f, 1.0f, 1.0f, 0.0f, qRgba(255, 255, 255, 0) }, // transparent
        { 0.0f, 0.0f, 1.0f, 0.5f, qRgba(0, 0, 255, 128) },
        { 0.002f, 0.0f, 0.0f, 1.0f, qRgba(7, 0, 0, 255) }, // the linear segment: 12.92 x
        { 0.0f, 1.0f, 0.0f, 1.5f, qRgba(0, 255, 0, 255) }, // an opacity above 1 is opaque, not refused
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.r << " " << row.g << " " << row.b << " " << row.opacity);
        const QImage image = swatch(source(row.r, row.g, row.b, row.opacity), QSize(3, 2));
        ASSERT_EQ(image.size(), QSize(3, 2));
        EXPECT_EQ(image.format(), QImage::Format_ARGB32);
        // The last column and row of the 3 x 2 image, so a fill that stops short of the edge is
        // noticed.
        EXPECT_EQ(image.pixel(2, 1), row.pixel);
    }
    // A default QSize is invalid (-1 x -1) and must give a null image.
    EXPECT_TRUE(swatch(source(1, 1, 1, 1), QSize()).isNull());
}

TEST_F(DataSourceUniformTest, TheStateHashFollowsUidOpacityAndColour)
{
    Object a = source(0.2f, 0.4f, 0.0f, 1.0f);
    const uint64_t hash = engine.stateHash(a);
    EXPECT_EQ(engine.stateHash(a), hash);
    EXPECT_NE(engine.stateHash(source(0.2f, 0.4f, 0.0f, 1.0f)), hash); // another uid

    a.as<PaintData::DataSourceUniform>()->opacity = 0.5f;
    EXPECT_NE(engine.stateHash(a), hash);
    // Putting the old value back must bring the old hash back: the hash depends on current values,
    // not on how often the object was edited.
    a.as<PaintData::DataSourceUniform>()->opacity = 1.0f;
    EXPECT_EQ(engine.stateHash(a), hash);
    // -0.0f equals 0.0f but has other bits, so hashing the raw bits would change the state here.
    a.as<PaintData::DataSourceUniform>()->color[2] = -0.0f;
    EXPECT_EQ(engine.stateHash(a), hash);
    a.as<PaintData::DataSourceUniform>()->color[1] = 0.41f;
    EXPECT_NE(engine.stateHash(a), hash);
}

TEST_F(DataSourceUniformTest, ObjectsOfAnotherClassThrow)
{
    Object bitmap = data.createObject("DataSourceBitmap");
    held.push_back(bitmap);
    EXPECT_THROW(engine.stateHash(bitmap), DataException);
    EXPECT_THROW(engine.createComputation(Object(), PreviewComputationHints(QSize(4, 4), 1, 1)), DataException);
}

TEST_F(DataSourceUniformTest, TheManagerAnnouncesTheSwatchOfARegisteredEngine)
{
    RunningThread thread("Preview Thread");
    PreviewsManager_ manager;
    manager.moveProcessorToThread(&thread);
    manager.setHints(PreviewComputationHints(QSize(16, 16), 4, 0));
    manager.registerObjectEngine(QStringLiteral("DataSourceUniform"), new DataSourceUniform());
    // The spy is connected before the icon is asked for, so an early announcement is not missed.
    QSignalSpy updated(&manager, &PreviewsManager_::previewsUpdated);
    Object orange = source(1.0f, 0.5f, 0.0f, 1.0f);
    // This first call sets the computation going; its returned icon is ignored, and the picture is
    // read by the second call below.
    manager.icon(orange);
    ASSERT_TRUE(updated.wait(5000));
    manager.waitUntilIdle();
    const QImage shown = manager.icon(orange).pixmap(16, 16).toImage();
    // The linear 0.5 of green encodes to 0.7354, and 0.7354 * 255 = 187.5 rounds to 188.
    EXPECT_EQ(shown.pixel(8, 8), qRgb(255, 188, 0));
}

} // namespace
} // namespace Qvx::PreviewEngines
