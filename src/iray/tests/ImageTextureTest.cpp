/*
 * Checks that Image and Texture objects agree with the scene elements the path tracer keeps under
 * their names. Each test runs on a started library, works through the objects and, where their own
 * answer would prove too little, reads the library's side in a transaction. Pixels are compared
 * with text files holding PIL's values, an independent reference. Signal spies count the notices
 * sent before and after a change. An image that creates its element removes it in the end, while
 * one that finds the name in use only adopts the element.
 */
#include "StandInFixture.h"
#include "iray/src/Canvas.h"
#include "iray/src/Image.h"
#include "iray/src/SceneElement.h"
#include "iray/src/Texture.h"

#include <QSignalSpy>
#include <fstream>
#include <sstream>

namespace Qvx::IRay::testing {
namespace {

const std::string dataDir = LIMNEX_TEST_DATA_DIR;

class ImageTextureTest : public StandInTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first: it makes the context that start works on.
        StandInTest::SetUp();
        start();
    }

    // The canvas the library reads the image element's pixels from.
    ptsdk::Handle<const ptsdk::ICanvas> libraryCanvas(const std::string& name)
    {
        // The element may be absent; testing it before get_canvas turns that into an empty handle,
        // which the callers check.
        TransactionGuard guard = TransactionGuard::read(context_);
        ptsdk::Handle<const ptsdk::IImage> element(guard->access<ptsdk::IImage>(name.c_str()));
        return ptsdk::Handle<const ptsdk::ICanvas>(element ? element->get_canvas() : nullptr);
    }

    bool exists(const std::string& name)
    {
        // Each question opens a read transaction of its own, so the answer reflects elements added
        // or removed since the previous one.
        TransactionGuard guard = TransactionGuard::read(context_);
        return ptsdk::Handle<const ptsdk::IInterface>(guard->access(name.c_str())).is_valid_interface();
    }
};

// PIL's pixels of a fixture, top row first.
std::vector<std::vector<double>> pilRows(const std::string& file)
{
    // A text file that cannot be opened gives no rows; the comparison with the canvas height then
    // fails, so the pixel loop cannot pass by doing nothing.
    std::ifstream in(dataDir + "/" + file + ".txt");
    std::vector<std::vector<double>> rows;
    for (std::string line; std::getline(in, line);) {
        std::istringstream values(line);
        // The iterator pair reads numbers until the line is used up, so a row's length is the
        // number of values on that line.
        rows.emplace_back(std::istream_iterator<double>(values), std::istream_iterator<double>());
    }
    return rows;
}

TEST_F(ImageTextureTest, FilesWrittenByPilAreReadBottomRowFirstWithPilsPixels)
{
    // For grey16.png one PIL value stands against three stored channels; the other two files have
    // equal counts on both sides.
    const struct
    {
        const char* file;
        const char* type;
        int channels; // stored per pixel
        int fromPil; // PIL values per pixel
    } rows[] = { { "rgba8.png", "Rgba", 4, 4 }, { "grey16.png", "Rgb_16", 3, 1 }, { "float32.tif", "Float32", 1, 1 } };
    for (const auto& row : rows) {
        Image image(context_, std::string("image_") + row.file);
        ASSERT_TRUE(image.setFile(dataDir + "/" + row.file)) << row.file;
        const ptsdk::Handle<const ptsdk::ICanvas> canvas = libraryCanvas(image.name());
        ASSERT_TRUE(canvas) << row.file;
        EXPECT_STREQ(canvas->get_type(), row.type);
        const std::vector<std::vector<double>> pil = pilRows(row.file);
        ASSERT_EQ(pil.size(), canvas->get_resolution_y());
        // The handle must outlive the loops, because data points into the tile. One tile covers
        // the whole picture here: the index below runs over the full width and height.
        const ptsdk::Handle<const ptsdk::ITile> tile(canvas->get_tile(0, 0));
        const void* data = tile->get_data();
        const std::size_t width = canvas->get_resolution_x();
        for (std::size_t y = 0; y < pil.size(); ++y) {
            ASSERT_EQ(pil[y].size(), width * std::size_t(row.fromPil));
            // Turns the picture upside down: with four rows, PIL's row 0 is compared with stored
            // row 3.
            const std::size_t stored = pil.size() - 1 - y;
            for (std::size_t x = 0; x < width; ++x)
                for (int c = 0; c < row.channels; ++c) {
                    // Pixels lie row after row with their channels side by side. With width 3,
                    // stored row 1, x 2, four channels and c 1 the index is (1 * 3 + 2) * 4 + 1 =
                    // 21.
                    const std::size_t at = (stored * width + x) * std::size_t(row.channels) + std::size_t(c);
                    // The remainder handles grey: with one PIL value per pixel c % 1 is 0, so the
                    // three channels are all compared with it. With four values c stays as it is.
                    const double pilValue = pil[y][x * std::size_t(row.fromPil) + std::size_t(c % row.fromPil)];
                    double value = 0;
                    // The channel count stands for the element type, which works only because the
                    // three files differ in it. A new row with the same count and another type
                    // would be read wrongly.
                    if (row.channels == 4)
                        value = static_cast<const std::uint8_t*>(data)[at];
                    else if (row.channels == 3)
                        value = static_cast<const std::uint16_t*>(data)[at];
                    else
                        value = static_cast<const float*>(data)[at];
                    // Exact comparison is fine, since a double holds 8-bit, 16-bit and float
                    // values without loss. ASSERT stops at the first wrong pixel instead of
                    // reporting them all.
                    ASSERT_EQ(value, pilValue) << row.file << " " << x << "," << y << " " << c;
                }
        }
    }
}

TEST_F(ImageTextureTest, ImageChangesSignalBeforeAndAfterAndFailuresOnlyBefore)
{
    Image image(context_, "painted");
    QSignalSpy before(&image, &Image::signalCanvasAboutToChanged);
    QSignalSpy after(&image, &Image::signalCanvasChanged);
    const std::shared_ptr<Canvas> canvas = Canvas::create(CanvasKinds::Result, 2, 2);
    const std::string png = dataDir + "/rgba8.png";
    // The steps share one image and build on each other, so their order matters: the third is
    // unchanged only because the second set the same canvas. The refused load is negated, so that
    // true means "as expected" in each step.
    const std::function<bool()> steps[] = {
        [&] { return image.setCanvas(nullptr); }, // unchanged
        [&] { return image.setCanvas(canvas); }, // changed
        [&] { return image.setCanvas(canvas); }, // unchanged
        [&] { return !image.setFile(dataDir + "/missing.png"); }, // refused
        [&] { return image.setFile(png); }, // changed
        [&] { return image.setFile(png); }, // unchanged
    };
    // One row per step. The refused load gives 1 and 0: the change is announced before the file is
    // tried, so a listener cannot count on a second signal to follow.
    const struct
    {
        int before;
        int after;
    } emitted[] = { { 0, 0 }, { 1, 1 }, { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 0 } };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        // The spies add up over their lifetime; clearing them makes the counts belong to this step
        // alone.
        before.clear();
        after.clear();
        EXPECT_TRUE(steps[i]()) << i;
        EXPECT_EQ(before.count(), emitted[i].before) << i;
        EXPECT_EQ(after.count(), emitted[i].after) << i;
        if (i == 3) {
            EXPECT_EQ(image.canvas(), canvas) << "a failed load changes nothing";
            EXPECT_EQ(log_->texts().back(), "Fail to set a canvas to an Image from file '" + dataDir + "/missing.png'");
        }
    }
    // Loading a file replaces the canvas set earlier: the image now knows a file name and holds no
    // canvas object.
    EXPECT_FALSE(image.canvas());
    EXPECT_EQ(image.fileName(), png);
    // The library reads the canvas in place.
    ASSERT_TRUE(image.setCanvas(canvas));
    const ptsdk::Handle<const ptsdk::ICanvas> shared = libraryCanvas("painted");
    ASSERT_TRUE(shared);
    EXPECT_EQ(ptsdk::Handle<const ptsdk::ITile>(shared->get_tile(0, 0))->get_data(), canvas->data());
    EXPECT_EQ(image.fileName(), "") << "the library holds no file now";
}

TEST_F(ImageTextureTest, AnAdoptedElementIsKeptAndDefaultImageNamesCarryTheirFile)
{
    {
        // The outer image creates the element and the inner one finds it. The element has to
        // survive the end of the inner scope and vanish with the outer one.
        Image first(context_, "shared_image");
        ASSERT_TRUE(exists("shared_image"));
        {
            Image adopted(context_, "shared_image");
        }
        EXPECT_TRUE(exists("shared_image")) << "the adopting handle removes nothing";
    }
    EXPECT_FALSE(exists("shared_image"));

    const std::string png = dataDir + "/rgba8.png";
    // The file is taken from the element's name only if the prefix stands at its very start and
    // the file exists; otherwise the file name stays empty.
    const struct
    {
        std::string name;
        std::string fileName;
    } rows[] = { { "MI_default_image_" + png, png }, { "MI_default_image_" + dataDir + "/missing.png", "" },
        { "x_MI_default_image_" + png, "" } };
    for (const auto& row : rows)
        EXPECT_EQ(Image(context_, row.name).fileName(), row.fileName) << row.name;
}

TEST_F(ImageTextureTest, TexturesAreNamedShowOneImageAndKeepTheirGamma)
{
    const auto image = std::make_shared<Image>(context_, "albedo");
    EXPECT_FALSE(Texture::create(context_, std::shared_ptr<Image>()));
    const std::shared_ptr<Texture> plain = Texture::createEmpty(context_);
    // Only the beginning is compared: "texture_", then the image's name if there is one. What
    // follows is left open.
    EXPECT_EQ(plain->name().rfind("texture_", 0), 0u) << plain->name();
    EXPECT_FALSE(plain->image());
    const std::shared_ptr<Texture> texture = Texture::create(context_, image);
    EXPECT_EQ(texture->name().rfind("texture_albedo_", 0), 0u) << texture->name();
    EXPECT_EQ(texture->image(), image);

    QSignalSpy before(texture.get(), &Texture::signalImageAboutToChanged);
    QSignalSpy after(texture.get(), &Texture::signalImageChanged);
    // Here false means that nothing changed, unlike Image::setCanvas, which returns true for the
    // canvas it already has.
    EXPECT_FALSE(texture->setImage(image));
    EXPECT_EQ(before.count() + after.count(), 0);
    const auto other = std::make_shared<Image>(context_, "roughness");
    EXPECT_TRUE(texture->setImage(other));
    EXPECT_EQ(before.count(), 1);
    EXPECT_EQ(after.count(), 1);

    // A new texture has gamma 0; the sRGB mode sets 2.2 and the linear mode 1.
    EXPECT_EQ(texture->gamma(), 0.0f);
    EXPECT_TRUE(texture->setGammaMode(Texture::GammaSrgb));
    EXPECT_EQ(texture->gamma(), 2.2f);
    const quint32 stamp = context_->timeStamp();
    EXPECT_TRUE(texture->setGammaMode(Texture::GammaSrgb));
    EXPECT_EQ(context_->timeStamp(), stamp) << "an unchanged gamma opens no write transaction";
    EXPECT_FALSE(texture->setGammaMode(3));
    // Leaves the gamma at 1, different from the initial 0, so that the copies below show whether
    // it was carried over.
    EXPECT_TRUE(texture->setGammaMode(Texture::GammaLinear));
    EXPECT_EQ(texture->gamma(), 1.0f);

    const std::shared_ptr<Texture> copy = texture->copy();
    ASSERT_TRUE(copy);
    // A copy without a given name extends the original's name, whereas a given name is used
    // exactly as it stands.
    EXPECT_EQ(copy->name().rfind(texture->name() + "_", 0), 0u) << copy->name();
    EXPECT_EQ(copy->image(), other) << "both show one Image object";
    EXPECT_EQ(copy->gamma(), 1.0f);
    const std::shared_ptr<Texture> named = texture->copy("texture_named_copy");
    ASSERT_TRUE(named);
    EXPECT_EQ(named->name(), "texture_named_copy");

    // A texture built over an existing element adopts it and the image it names.
    const Texture adopted(context_, copy->name());
    ASSERT_TRUE(adopted.image());
    EXPECT_EQ(adopted.image()->name(), "roughness");
    EXPECT_EQ(adopted.gamma(), 1.0f);
}

} // namespace
} // namespace Qvx::IRay::testing
