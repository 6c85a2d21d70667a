/*
 * Checks the image helpers pixel by pixel: the two-colour boards, the board read from several
 * threads, the in-place conversion of brightness to alpha, and the flattening onto black, white or
 * a board. Each test builds its own small input and compares chosen pixels with values that can be
 * worked out by hand.
 */
#include "k7widgets/src/ImageHelpers.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

TEST(ImageHelpers, CheckerboardsStartWithTheSecondColourAndAlternate)
{
    const QImage board = Qvx::checkerboardImage(8, 1, Qt::red, Qt::white);
    ASSERT_EQ(board.size(), QSize(8, 8));
    EXPECT_EQ(board.format(), QImage::Format_ARGB32);
    EXPECT_EQ(board.pixelColor(0, 0), QColor(Qt::white));
    EXPECT_EQ(board.pixelColor(1, 0), QColor(Qt::red));
    EXPECT_EQ(board.pixelColor(0, 1), QColor(Qt::red));
    EXPECT_EQ(board.pixelColor(7, 7), QColor(Qt::white));

    const QImage transparency = Qvx::transparencyCheckerboard();
    ASSERT_EQ(transparency.size(), QSize(128, 128));
    // Squares are 16 pixels wide, so pixel 15 still lies in the first one and pixel 16 in the
    // next. One square across and one down, at (16, 16), the colour is back to the first.
    EXPECT_EQ(transparency.pixelColor(0, 0), QColor(Qt::white));
    EXPECT_EQ(transparency.pixelColor(15, 15), QColor(Qt::white));
    EXPECT_EQ(transparency.pixelColor(16, 0), QColor(Qt::gray));
    EXPECT_EQ(transparency.pixelColor(16, 16), QColor(Qt::white));
}

TEST(ImageHelpers, TheSharedBoardIsOneImageForEveryThread)
{
    // Sized before the threads start, so the captured references stay valid and each thread writes
    // its own element without a lock. The joins must come before the comparison.
    std::vector<QImage> boards(8);
    std::vector<std::thread> threads;
    for (QImage& board : boards)
        threads.emplace_back([&board] { board = Qvx::transparencyCheckerboard(); });
    for (std::thread& thread : threads)
        thread.join();
    for (const QImage& board : boards)
        EXPECT_EQ(board, boards.front());
}

TEST(ImageHelpers, LuminanceBecomesAlpha)
{
    struct Case
    {
        QImage::Format format;
        QRgb pixel;
        int alpha;
    };
    const Case cases[] = {
        { QImage::Format_ARGB32, qRgba(30, 60, 90, 255), 60 }, // opaque: the mean of the channels
        { QImage::Format_ARGB32, qRgba(255, 255, 255, 128), 128 }, // white keeps its alpha
        { QImage::Format_ARGB32, qRgba(200, 100, 0, 51), 20 }, // 51 * 100 / 255
        { QImage::Format_ARGB32, qRgba(0, 0, 0, 0), 0 }, // transparent stays transparent, now white
        { QImage::Format_ARGB32_Premultiplied, qRgba(90, 90, 90, 90), 90 }, // former alpha ignored
    };
    for (const Case& c : cases) {
        QImage image(1, 1, c.format);
        // The raw word is written and read back, so no conversion between plain and premultiplied
        // colour alters the case's numbers.
        reinterpret_cast<QRgb*>(image.scanLine(0))[0] = c.pixel;
        Qvx::luminanceToAlpha(image);
        const QRgb result = reinterpret_cast<const QRgb*>(image.constScanLine(0))[0];
        EXPECT_EQ(qAlpha(result), c.alpha) << std::hex << c.pixel;
        // The bitwise AND is 255 just when all three channels are 255, that is, when the colour
        // has become white.
        EXPECT_EQ(qRed(result) & qGreen(result) & qBlue(result), 255) << std::hex << c.pixel;
    }
}

TEST(ImageHelpers, FlatteningShowsWhatIsUnderTransparentPixels)
{
    QImage image(1000, 500, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    image.setPixelColor(999, 499, QColor(0, 255, 0));

    EXPECT_EQ(Qvx::flattenOnBlack(image).pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(Qvx::flattenOnWhite(image).pixelColor(0, 0), QColor(Qt::white));
    EXPECT_EQ(Qvx::flattenOnWhite(image).pixelColor(999, 499), QColor(0, 255, 0));

    // The 128 x 128 board is stretched: a square is 1000 / 8 = 125 wide and 500 / 8 = 62.5 high.
    const QImage board = Qvx::flattenOnCheckerboard(image);
    ASSERT_EQ(board.size(), QSize(1000, 500));
    // Column 120 / 125 = 0 and row 30 / 62.5 = 0 give the white first square. x = 130 moves one
    // column on and y = 66 one row down, so both are gray.
    EXPECT_EQ(board.pixelColor(120, 30), QColor(Qt::white));
    EXPECT_EQ(board.pixelColor(130, 30), QColor(Qt::gray));
    EXPECT_EQ(board.pixelColor(120, 66), QColor(Qt::gray));
    EXPECT_EQ(board.pixelColor(999, 499), QColor(0, 255, 0));
}
