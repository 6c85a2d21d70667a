/*
 * Drives colour, grey and tag widgets as a user would and checks their values, signals and painted
 * pixels. Each test builds its widgets in a window, attaches signal spies, then sends key or mouse
 * events or calls setters and counts what was emitted. Pixel tests grab a widget into an image and
 * compare single points. Tests that need images or style rules first register the "style" search
 * prefix, which is shared by the whole process. The menu test runs its checks from a timer, since
 * the open menu blocks the test body.
 */
#include "k7widgets/src/ColorButton.h"
#include "k7widgets/src/ColorSlider.h"
#include "k7widgets/src/ColorWidget.h"
#include "k7widgets/src/Slider.h"
#include "k7widgets/src/SliderHeader.h"
#include "k7widgets/src/WidgetTypes.h"
#include "k7widgets/tests/WidgetTestWindow.h"
#include "widgets/src/Color4Button.h"
#include "widgets/src/ColorPalette.h"
#include "widgets/src/ColorPaletteAction.h"
#include "widgets/src/ColorPaletteButton.h"
#include "widgets/src/GrayScaleSlider.h"

#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace Qvx::test {
namespace {

using PaintData::Float4;

// Makes paths such as "style:ImagesGUI/file.svg" resolve against the resource root. Search paths
// belong to the process, so the check keeps a second test from adding the same entry again.
void useResourceStyle()
{
    if (!QDir::searchPaths(QStringLiteral("style")).contains(QStringLiteral(":/")))
        QDir::addSearchPath(QStringLiteral("style"), QStringLiteral(":/"));
}

TEST(Color4Button, EmitsOncePerChangeWithAllFourComponents)
{
    registerWidgetTypes();
    TestWindow window;
    auto* layout = new QVBoxLayout(&window);
    auto* button = new Color4Button(&window);
    layout->addWidget(button);
    ASSERT_TRUE(window.showActive(QRect(100, 100, 300, 60)));
    QSignalSpy spy(button, &Color4Button::valueChanged);
    EXPECT_EQ(button->value(), Float4(0, 0, 0, 1));

    button->setValue(Float4(0.2f, 0.4f, 0.6f, 0.5f));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<Float4>(), Float4(0.2f, 0.4f, 0.6f, 0.5f));
    EXPECT_EQ(button->colorButton()->value(), PaintData::Float3(0.2f, 0.4f, 0.6f));
    EXPECT_DOUBLE_EQ(button->alphaSlider()->value(), 0.5);
    button->setValue(Float4(0.2f, 0.4f, 0.6f, 0.5f));
    EXPECT_EQ(spy.count(), 1) << "the same value emits nothing";

    // A new alpha alone leaves the colour button alone; an alpha beyond 1 is stored as given.
    QSignalSpy colourSpy(button->colorButton(), &ColorButton::valueChanged);
    // The stored alpha and the slider part ways here: value() keeps 1.5 while the slider stops at
    // the end of its range, 1.0.
    button->setValue(Float4(0.2f, 0.4f, 0.6f, 1.5f));
    EXPECT_EQ(spy.count(), 2);
    EXPECT_FLOAT_EQ(button->value().w(), 1.5f);
    EXPECT_DOUBLE_EQ(button->alphaSlider()->value(), 1.0);
    EXPECT_EQ(colourSpy.count(), 0);

    // A colour picked in the editor keeps the alpha: one emission.
    button->setValue(Float4(0.2f, 0.4f, 0.6f, 0.5f));
    // Drops the emission caused by restoring alpha 0.5, so the count below covers the edit alone.
    spy.clear();
    // This spin box sets the first component: 0.2 becomes 0.9, while the other two and the alpha
    // stay.
    button->colorButton()->colorWidget()->findChild<QDoubleSpinBox*>(QStringLiteral("spinBox4"))->setValue(0.9);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<Float4>(), Float4(0.9f, 0.4f, 0.6f, 0.5f));

    // Dragging the alpha track: one emission per move, with the stored colour.
    spy.clear();
    QWidget* track = button->alphaSlider()->track();
    const int y = track->height() / 2;
    // The press lands at half width, where alpha already is 0.5, and the move goes to 70 percent.
    // The tolerance of 0.05 below leaves room for the track's geometry and whole pixels.
    sendMouse(track, QEvent::MouseButtonPress, QPoint(track->width() / 2, y), Qt::LeftButton, Qt::LeftButton);
    sendMouse(track, QEvent::MouseMove, QPoint(track->width() * 7 / 10, y), Qt::NoButton, Qt::LeftButton);
    sendMouse(track, QEvent::MouseButtonRelease, QPoint(track->width() * 7 / 10, y), Qt::LeftButton, Qt::NoButton);
    ASSERT_GE(spy.count(), 1);
    const Float4 last = spy.last().at(0).value<Float4>();
    EXPECT_EQ(last.head<3>(), PaintData::Float3(0.9f, 0.4f, 0.6f));
    EXPECT_NEAR(last.w(), 0.7, 0.05);
    EXPECT_GT(last.w(), 0.5f);

    button->setProperty("label", QStringLiteral("Tint"));
    EXPECT_EQ(button->property("label").toString(), QStringLiteral("Tint"));
    EXPECT_EQ(button->colorButton()->colorWidget()->windowTitle(), QStringLiteral("Tint"));
    button->setProperty("linearMode", true);
    EXPECT_TRUE(button->colorButton()->linearMode());
    button->setColor(QColor::fromRgbF(1.0, 0.0, 0.0, 0.25));
    EXPECT_EQ(button->value().head<3>(), PaintData::Float3(1.0f, 0.0f, 0.0f));
    // 0.25 of 65535 rounds to 16384, which reads back as about 0.250004, so an exact comparison
    // would fail.
    EXPECT_NEAR(button->value().w(), 0.25f, 1e-4f) << "QColor keeps 16 bits of alpha";
}

// The window is the slider's parent and deletes it, so the raw pointer is valid for as long as the
// fixture lives.
struct GreyFixture
{
    GreyFixture()
    {
        // Comes before the slider is built, so the prefix is already known when an image path is
        // first resolved.
        useResourceStyle();
        auto* layout = new QVBoxLayout(&window);
        slider = new GrayScaleSlider(&window);
        layout->addWidget(slider);
    }
    bool show() { return window.showActive(QRect(100, 100, 300, 60)); }
    QToolButton* invert() const { return slider->findChild<QToolButton*>(QStringLiteral("invertValueButton")); }
    // Reads the text in the header's editor, which lets a test check the displayed number apart
    // from color().
    QString shown() const { return slider->header()->findChild<QLineEdit*>(QStringLiteral("value"))->text(); }

    TestWindow window;
    GrayScaleSlider* slider = nullptr;
};

TEST(GrayScaleSlider, InvertsTypesStepsAndDragsAsUserEdits)
{
    GreyFixture f;
    ASSERT_TRUE(f.show());
    EXPECT_EQ(f.slider->objectName(), QStringLiteral("GrayScaleSlider"));
    for (const char* name : { "invertibleSlider", "slider_container" })
        EXPECT_TRUE(f.slider->findChild<QWidget*>(QString::fromLatin1(name))) << name;
    ASSERT_TRUE(f.invert());
    EXPECT_EQ(f.invert()->toolTip(), QStringLiteral("Invert value"));
    EXPECT_FALSE(f.invert()->icon().isNull()) << "the invert image was found";
    EXPECT_EQ(f.slider->bar()->ticksNumber(), 3);
    EXPECT_EQ(f.shown(), QStringLiteral("0"));

    QSignalSpy spy(f.slider, &GrayScaleSlider::colorChanged);
    f.slider->setColor(0.25f);
    EXPECT_EQ(spy.count(), 0) << "setColor is silent";
    EXPECT_FLOAT_EQ(f.slider->color(), 0.25f);
    EXPECT_EQ(f.shown(), QStringLiteral("0.25"));
    QTest::mouseClick(f.invert(), Qt::LeftButton);
    ASSERT_EQ(spy.count(), 1);
    // In the unsigned range inverting mirrors about the middle: 1 - 0.25 = 0.75. In the signed
    // range, tested next, it flips the sign, giving -0.25.
    EXPECT_FLOAT_EQ(spy.at(0).at(0).toFloat(), 0.75f);
    f.slider->setSignedRange(true);
    f.slider->setColor(0.25f);
    QTest::mouseClick(f.invert(), Qt::LeftButton);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_FLOAT_EQ(spy.at(1).at(0).toFloat(), -0.25f);

    // Typing -0.5 is accepted in the signed range.
    QLineEdit* editor = f.slider->header()->findChild<QLineEdit*>(QStringLiteral("value"));
    editor->setFocus();
    // Selecting the old text makes the typed characters replace it instead of being added to it.
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("-0.5"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_FLOAT_EQ(f.slider->color(), -0.5f);
    EXPECT_FLOAT_EQ(spy.last().at(0).toFloat(), -0.5f);

    // Up steps once.
    const int before = spy.count();
    f.slider->setSigned(false);
    f.slider->setColor(0.5f);
    f.slider->setFocus();
    QTest::keyClick(f.slider, Qt::Key_Up);
    ASSERT_EQ(spy.count(), before + 1);
    // One key step is 0.05 in the 0..1 range: 0.5 becomes 0.55.
    EXPECT_NEAR(spy.last().at(0).toFloat(), 0.55f, 1e-6f);

    // A drag on the bar: one emission per move, the header in step.
    spy.clear();
    ColorSlider* bar = f.slider->bar();
    QWidget* container = f.slider->findChild<QWidget*>(QStringLiteral("slider_container"));
    // The events go to the container, not to the bar, so the bar's left edge is translated into
    // container coordinates.
    const QPoint left = bar->mapTo(container, QPoint(0, bar->height() / 2));
    sendMouse(container, QEvent::MouseButtonPress, left, Qt::LeftButton, Qt::LeftButton);
    sendMouse(container, QEvent::MouseMove, left + QPoint((bar->width() - 1) / 2, 0), Qt::NoButton, Qt::LeftButton);
    sendMouse(container, QEvent::MouseMove, left + QPoint(bar->width() - 1, 0), Qt::NoButton, Qt::LeftButton);
    sendMouse(container, QEvent::MouseButtonRelease, left + QPoint(bar->width() - 1, 0), Qt::LeftButton, Qt::NoButton);
    // The press and the two moves make three emissions; the release repeats the last position and
    // adds none.
    ASSERT_EQ(spy.count(), 3);
    EXPECT_FLOAT_EQ(spy.at(0).at(0).toFloat(), 0.0f);
    EXPECT_NEAR(spy.at(1).at(0).toFloat(), 0.5f, 0.01f);
    EXPECT_FLOAT_EQ(spy.at(2).at(0).toFloat(), 1.0f);
    EXPECT_EQ(f.shown(), QStringLiteral("1"));
}

TEST(GrayScaleSlider, TheRampRunsBlackToWhiteOrWhiteBlackWhiteWhenSigned)
{
    GreyFixture f;
    ASSERT_TRUE(f.show());
    ColorSlider* bar = f.slider->bar();
    // Ticks could cover the sampled row and change the grey read there.
    f.slider->setTicksVisible(false);
    f.slider->setColor(1.0f); // the handle out of the way at the right end
    // Samples the middle row at a fraction of the width. On a grey ramp red equals green and blue,
    // so one channel is enough.
    auto greyAt = [bar](float fraction) {
        const QImage image = bar->grab().toImage();
        return qRed(image.pixel(static_cast<int>(fraction * (bar->width() - 1)), bar->height() / 2));
    };
    EXPECT_LE(greyAt(0.0f), 2);
    EXPECT_NEAR(greyAt(0.5f), 128, 3);
    f.slider->setSigned(true);
    // Moves the handle to the left end, away from the points sampled next.
    f.slider->setColor(-1.0f);
    // The signed ramp has its black point in the middle, so brightness follows the distance from
    // it: at 0.9 and at 0.1 that is 0.8 of 255, or 204, and at 0.25 it is half, about 128.
    EXPECT_NEAR(greyAt(0.9f), 204, 3);
    EXPECT_NEAR(greyAt(0.1f), 204, 3);
    EXPECT_LE(greyAt(0.5f), 3);
    EXPECT_NEAR(greyAt(0.25f), 128, 3);
}

// Reads the sheet from the source tree at run time. If it can't be opened the result is an empty
// string, so no style is applied and the colour checks have nothing to match.
QString shippedStyleSheet()
{
    QFile file(QStringLiteral(LIMNEX_SOURCE_DIR "/src/k7paint/resources/style.qss"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(ColorPalette, TheShippedSheetDrawsTheTagColours)
{
    useResourceStyle();
    registerWidgetTypes();
    TestWindow window;
    ColorPaletteAction action(QStringLiteral("layerStackColorPalette"), nullptr);
    EXPECT_STREQ(action.metaObject()->className(), "Qvx::ColorPaletteAction");
    ColorPalette* palette = action.palette();
    EXPECT_STREQ(palette->metaObject()->className(), "Qvx::ColorPalette");
    EXPECT_EQ(palette->objectName(), QStringLiteral("layerStackColorPalette"));
    auto* layout = new QVBoxLayout(&window);
    // The action is built without a parent and its palette is shown outside a menu, so the window
    // adopts the palette for the length of the test.
    palette->setParent(&window);
    layout->addWidget(palette);
    window.setStyleSheet(shippedStyleSheet());
    ASSERT_TRUE(window.showActive(QRect(100, 100, 300, 40)));
    const QList<ColorPaletteButton*> buttons = palette->findChildren<ColorPaletteButton*>();
    ASSERT_EQ(buttons.size(), 8);
    EXPECT_STREQ(buttons[0]->metaObject()->className(), "Qvx::ColorPaletteButton");
    // Indexed by the button's tag, not by its place in the list, so the order of entries must
    // follow the tag values.
    const char* colours[] = { "#333333", "#914134", "#9e5e33", "#907433", "#607045", "#337367", "#336099", "#74577b" };
    // Points below are widget coordinates used directly as image pixels, which holds at a device
    // pixel ratio of 1.
    const QImage image = palette->grab().toImage();
    int previousX = -1;
    for (ColorPaletteButton* button : buttons) {
        const int tag = button->color();
        // 18 pixels of contents inside the 1-pixel border.
        EXPECT_EQ(button->size(), QSize(20, 20));
        EXPECT_GT(button->x(), previousX) << "tag order, left to right";
        previousX = button->x();
        const QPoint corner = button->mapTo(palette, QPoint(3, 3));
        EXPECT_EQ(image.pixelColor(corner).name(), QString::fromLatin1(colours[tag])) << "tag " << tag;
        EXPECT_EQ(button->drawDiagonal(), tag == 0);
    }
    // Tag 0's diagonal runs from (2, h - 2) to (w - 2, 2) in #4d4d4d, through the centre.
    EXPECT_EQ(buttons[0]->diagonalColor(), QColor(QStringLiteral("#4d4d4d")));
    // With a 20-pixel button the line runs from (2, 18) to (18, 2), where x + y is 20. So (10, 10)
    // lies on it, while (4, 4), with a sum of 8, shows the plain background.
    const QPoint centre = buttons[0]->mapTo(palette, QPoint(10, 10));
    EXPECT_EQ(image.pixelColor(centre).name(), QStringLiteral("#4d4d4d"));
    const QPoint offDiagonal = buttons[0]->mapTo(palette, QPoint(4, 4));
    EXPECT_EQ(image.pixelColor(offDiagonal).name(), QStringLiteral("#333333"));
    // Ends the window's ownership, so that its destructor does not delete the palette.
    palette->setParent(nullptr);
}

TEST(ColorPalette, ASwatchPressInAContextMenuEmitsOnceAndClosesIt)
{
    registerWidgetTypes();
    TestWindow window;
    ASSERT_TRUE(window.showActive());
    QMenu menu(&window);
    menu.addAction(QStringLiteral("Rename"));
    auto* action = new ColorPaletteAction(QStringLiteral("layerStackColorPalette"), &menu);
    menu.addAction(action);
    QSignalSpy tags(action, &ColorPaletteAction::triggered);
    // Both start at values that fail the final checks, so a callback that never runs, or stops
    // early, is noticed.
    bool openAfterBesidePress = false;
    int emittedBeforeRelease = -1;
    // Runs inside the loop of exec() below. A failed ASSERT in here leaves just the lambda, and
    // the menu then stays open until the 3000 ms guard closes it.
    QTimer::singleShot(100, &menu, [&] {
        QWidget* palette = menu.findChild<ColorPalette*>(QStringLiteral("layerStackColorPalette"));
        ASSERT_TRUE(palette);
        // Beside the swatches, on the palette frame: nothing.
        const QPoint beside(palette->width() - 2, palette->height() / 2);
        sendMouse(palette, QEvent::MouseButtonPress, beside, Qt::LeftButton, Qt::LeftButton);
        sendMouse(palette, QEvent::MouseButtonRelease, beside, Qt::LeftButton, Qt::NoButton);
        // Lets events posted by the press and release take effect before the menu's visibility is
        // read.
        QCoreApplication::processEvents();
        openAfterBesidePress = menu.isVisible();
        const QList<ColorPaletteButton*> buttons = palette->findChildren<ColorPaletteButton*>();
        // value() gives null for an index out of range, where operator[] would not be allowed, so
        // the next check can report a missing swatch.
        ColorPaletteButton* green = buttons.value(5);
        ASSERT_TRUE(green);
        QTest::mousePress(green, Qt::LeftButton, {}, QPoint(5, 5));
        // Taken between press and release, which separates an emission on the press from one on
        // the release; the total of 1 checked at the end shows that the release adds none.
        emittedBeforeRelease = tags.count();
        QTest::mouseRelease(green, Qt::LeftButton, {}, QPoint(5, 5));
    });
    // A guard in case the press does not close the menu.
    QTimer::singleShot(3000, &menu, [&menu] { menu.close(); });
    menu.exec(window.mapToGlobal(QPoint(10, 10)));
    EXPECT_TRUE(openAfterBesidePress);
    EXPECT_EQ(emittedBeforeRelease, 1) << "the tag goes out on the press";
    ASSERT_EQ(tags.count(), 1);
    EXPECT_EQ(tags.at(0).at(0).value<PaintData::DataLayerColorTag>(), PaintData::DataLayerColorTag_Green);
    EXPECT_FALSE(menu.isVisible());
}

TEST(ColorPaletteButton, WritesOnlyWhatChanges)
{
    ColorPaletteButton button;
    int paints = 0;
    // Counts paint events on their way to the button. Returning false passes each event on, so the
    // button still paints itself.
    struct Counter : QObject
    {
        int* count;
        bool eventFilter(QObject*, QEvent* e) override
        {
            *count += e->type() == QEvent::Paint;
            return false;
        }
    } counter;
    counter.count = &paints;
    button.installEventFilter(&counter);
    button.resize(18, 18);
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    // Flushes the paints that come with showing the window, so the count restarts from a settled
    // state.
    QCoreApplication::processEvents();
    paints = 0;
    // Both calls pass what the new button already holds, so no paint may follow.
    button.setDrawDiagonal(false);
    button.setDiagonalColor(QColor());
    EXPECT_EQ(paints, 0);
    button.setDrawDiagonal(true);
    // No event loop runs between the setter and this check, so the paint must happen within the
    // setter; a merely posted update would still read 0.
    EXPECT_EQ(paints, 1);
    button.setDiagonalColor(Qt::red);
    EXPECT_EQ(paints, 2);
}

} // namespace
} // namespace Qvx::test
