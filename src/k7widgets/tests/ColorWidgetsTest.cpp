/*
 * These tests check the colour maths, the sliders, preview and spectrum, and the full editor built
 * from them. Mouse and key events are sent to the widgets, and the results are read from signals,
 * number fields and grabbed pixels. The ramps are compared with images drawn by a Python script,
 * so the expected colours do not come from the code under test. The screen picker test moves the
 * real pointer with xdotool on an X11 display and is skipped when xsetroot cannot run. Most
 * expected positions follow from one rule: the top row of a track is its maximum.
 */
#include "WidgetTestWindow.h"
#include "k7widgets/src/ColorGenerators.h"
#include "k7widgets/src/ColorPreview.h"
#include "k7widgets/src/ColorSlider.h"
#include "k7widgets/src/ColorSpectrum.h"
#include "k7widgets/src/ColorTypes.h"
#include "k7widgets/src/ColorWidget.h"
#include "k7widgets/src/PickerCursorScope.h"
#include "k7widgets/src/ScaleDelegate.h"
#include "k7widgets/src/WidgetTypes.h"

#include <QDir>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <gtest/gtest.h>

namespace Qvx::test {
namespace {

// Records the rectangles of the paint events a widget receives.
class PaintRecorder : public QObject
{
public:
    // The recorder attaches itself to the widget, so install it only after earlier repaints have
    // been handled, or their areas are counted too.
    explicit PaintRecorder(QWidget* widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The bounding rectangles of the paint events are united. The filter returns false, so the
        // widget still paints.
        if (event->type() == QEvent::Paint)
            region += static_cast<QPaintEvent*>(event)->rect();
        return false;
    }
    QRegion region;
};

// The most any channel of two same-sized images differs, over the pixels `keep` accepts.
template <typename Keep> int largestDifference(const QImage& a, const QImage& b, Keep keep)
{
    // A size mismatch is reported here, and the loops then stay within the area both images share,
    // so no pixel outside either image is read.
    EXPECT_EQ(a.size(), b.size());
    int worst = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            if (!keep(x, y))
                continue;
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            // The result is the worst single channel, not a sum: (10, 20, 30) against (12, 20, 25)
            // gives 5. Alpha is not compared. If `keep` rejects every pixel the result is 0, so a
            // filter that is too wide would hide a difference.
            worst = std::max(
                { worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q)) });
        }
    return worst;
}

// The oracle's drawing of a ramp or a spectrum (color_ramps.py).
QImage oracle(const QString& kind, QSize size, float a, float b)
{
    // The directory is static, so it is shared by the calls and removed when the process ends. The
    // file name carries the kind, the size and both parameters, which keeps the drawings apart.
    static QTemporaryDir dir;
    const QString out = dir.filePath(
        QStringLiteral("%1_%2x%3_%4_%5.png").arg(kind).arg(size.width()).arg(size.height()).arg(a).arg(b));
    QProcess process;
    // Nine significant digits are enough to carry a float through text without changing its value,
    // so the script works with the same parameters as the widget.
    process.start(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral(LIMNEX_TEST_DATA_DIR "/color_ramps.py"), out, kind, QString::number(size.width()),
            QString::number(size.height()), QString::number(a, 'g', 9), QString::number(b, 'g', 9) });
    EXPECT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    // The grabs are converted to the same 32-bit format, so the pixels compare directly.
    return QImage(out).convertToFormat(QImage::Format_RGB32);
}

// The widgets' images are found through the "style" search path, as in the application.
void useResourceStyle()
{
    // Each editor fixture calls this, and the check keeps the path from being added again every
    // time.
    if (!QDir::searchPaths(QStringLiteral("style")).contains(QStringLiteral(":/")))
        QDir::addSearchPath(QStringLiteral("style"), QStringLiteral(":/"));
}

TEST(ColorConversionAliases, FollowTheUtilsConversions)
{
    EXPECT_NEAR(linearToSRgb(0.5f), 0.735356f, 1e-5f);
    // The conversion itself does not limit its result, so clamping comes after it: 2.0 ends at 1
    // and -1.0 at 0, while 0.001 becomes 0.001 × 12.92 = 0.01292.
    const Rgb shown = clampToUnit(linearToSRgb(Rgb(2.0f, -1.0f, 0.001f)));
    EXPECT_FLOAT_EQ(shown.x(), 1.0f);
    EXPECT_FLOAT_EQ(shown.y(), 0.0f);
    EXPECT_NEAR(shown.z(), 0.01292f, 1e-6f);
    // NaN has to become a definite number, here 0, because a plain comparison with the limits is
    // false for it.
    EXPECT_FLOAT_EQ(clampToUnit(Rgb(std::nanf(""), 0.5f, 3.0f)).x(), 0.0f);
    const Rgb red = hsvToRgb(Rgb(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(red, Rgb(1.0f, 0.0f, 0.0f)) << "a hue of one turn is red, as hue 0";
    // Blue is the largest channel, so the hue is (4 + (0 - 0.5) / 1) / 6 = 3.5 / 6 = 7/12 of a
    // turn.
    EXPECT_NEAR(rgbToHsv(Rgb(0.0f, 0.5f, 1.0f)).x(), 7.0f / 12.0f, 1e-6f);
    const Rgb back = sRgbToLinear(linearToSRgb(Rgb(0.2f, 0.5f, 0.9f)));
    EXPECT_NEAR(back.y(), 0.5f, 1e-4f);
    // The hue 0.3 has its full channel in green, so y shows the converted value.
    EXPECT_NEAR(hsvLinearToSRgb(Rgb(0.3f, 0.5f, 0.5f)).y(), 1.0f - linearToSRgb(0.5f), 1e-6f);

    registerWidgetTypes();
    // "Rgb" must be a second name for the same type id and not a type of its own. Signals looked
    // up by their text signature, such as colorChanged(Rgb), can then be read as Float3.
    EXPECT_EQ(QMetaType::type("Rgb"), qMetaTypeId<PaintData::Float3>());
}

TEST(ScaleDelegates, MapBetweenStoredAndShownValuesKeepingTheSign)
{
    const LinearScaleDelegate linear;
    const SLinearScaleDelegate saturation;
    const PassThroughDelegate pass;
    // Each row is used in both directions, so fromDisplay is checked as the inverse of toDisplay.
    // A negative value is converted by its magnitude and keeps its sign. The saturation scale runs
    // the curve from the other end: 0.5 becomes 1 - 0.735356 = 0.264644, and 1 stays 1.
    const struct
    {
        const ScaleDelegate* delegate;
        float stored, shown;
    } rows[] = { { &pass, 0.3f, 0.3f }, { &linear, 0.5f, 0.735356f }, { &linear, -0.5f, -0.735356f },
        { &linear, 0.0f, 0.0f }, { &saturation, 0.5f, 1.0f - 0.735356f }, { &saturation, 1.0f, 1.0f } };
    for (const auto& row : rows) {
        EXPECT_NEAR(row.delegate->toDisplay(row.stored), row.shown, 1e-5f) << row.stored;
        EXPECT_NEAR(row.delegate->fromDisplay(row.shown), row.stored, 1e-5f) << row.shown;
    }
    // The sign bit is read directly because -0.0 and 0.0 compare as equal.
    EXPECT_TRUE(std::signbit(linear.toDisplay(-0.0f)));
}

// A vertical slider 150 pixels high over a value ramp, alone in a window.
struct SliderFixture
{
    SliderFixture()
    {
        slider = new ColorSlider(&window);
        // The geometry is set by hand, without a layout, so the track is exactly 150 rows high and
        // the expected values can be computed from row numbers.
        slider->setGeometry(20, 10, 12, 150);
        auto ramp = QSharedPointer<SliderBgDelegateT<VGenerator>>::create();
        // The ramp is set to its static form, so its colours do not follow an edited colour.
        ramp->dynamic = false;
        slider->setBackgroundDelegate(ramp);
    }
    bool show() { return window.showActive(QRect(100, 100, 60, 180)); }
    QPoint at(int row) const { return QPoint(6, row); }

    TestWindow window;
    ColorSlider* slider = nullptr;
};

TEST(ColorSlider, APressAndADragPutTheValueUnderThePointer)
{
    SliderFixture f;
    ASSERT_TRUE(f.show());
    QSignalSpy values(f.slider, &ColorSlider::valueChanged);
    QSignalSpy focus(f.slider, &ColorSlider::focusChanged);
    // The 150 rows span 149 steps, so the value is 1 - row / 149. Row 0 gives 1, row 149 gives 0
    // and row 74 gives about 0.503.
    const struct
    {
        int row;
        double value;
    } rows[] = { { 0, 1.0 }, { 149, 0.0 }, { 74, 1.0 - 74.0 / 149.0 } };
    for (const auto& row : rows) {
        sendMouse(f.slider, QEvent::MouseButtonPress, f.at(row.row), Qt::LeftButton, Qt::LeftButton);
        EXPECT_NEAR(f.slider->value(), row.value, 1e-6) << "row " << row.row;
        sendMouse(f.slider, QEvent::MouseButtonRelease, f.at(row.row), Qt::LeftButton, Qt::NoButton);
    }
    EXPECT_NEAR(values.at(2).at(0).toDouble(), 0.503, 1e-3);
    // Three presses with their releases make six focus signals: true on the press and false on the
    // release.
    ASSERT_EQ(focus.count(), 6);
    EXPECT_TRUE(focus.at(0).at(0).toBool());
    EXPECT_FALSE(focus.at(1).at(0).toBool());

    // A press emits even when the value stays; every move emits.
    values.clear();
    sendMouse(f.slider, QEvent::MouseButtonPress, f.at(74), Qt::LeftButton, Qt::LeftButton);
    const double start = f.slider->value();
    // The button stays down from the press before. With Shift the move counts a tenth: 50 rows
    // become 5, so the value rises by 5 / 149, about 0.034.
    sendMouse(f.slider, QEvent::MouseMove, f.at(24), Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier);
    // Shift: 50 pixels up move the value by 5 pixels' worth.
    EXPECT_NEAR(f.slider->value() - start, 5.0 / 149.0, 1e-5);
    // The same position without Shift gives the absolute value 1 - 24 / 149, about 0.839. The slow
    // drag leaves no lasting offset.
    sendMouse(f.slider, QEvent::MouseMove, f.at(24), Qt::NoButton, Qt::LeftButton);
    EXPECT_NEAR(f.slider->value(), 1.0 - 24.0 / 149.0, 1e-5) << "without Shift the value jumps to the pointer";
    // Row -40 lies above the slider. The drag goes on outside the widget, and the value stops at
    // its maximum.
    sendMouse(f.slider, QEvent::MouseMove, f.at(-40), Qt::NoButton, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(f.slider->value(), 1.0);
    sendMouse(f.slider, QEvent::MouseButtonRelease, f.at(-40), Qt::LeftButton, Qt::NoButton);
    // One press and three moves make four emissions. The release is not reported as a change of
    // value.
    EXPECT_EQ(values.count(), 4);

    // The setters clamp and never emit.
    values.clear();
    const struct
    {
        bool isSigned;
        double in, out;
    } clamps[] = { { false, 2.0, 1.0 }, { false, -1.0, 0.0 }, { false, std::nan(""), 0.0 }, { true, -1.0, -1.0 },
        { true, -3.0, -1.0 } };
    for (const auto& row : clamps) {
        // The range has to be chosen before the value is set, because the same input -1 ends at 0
        // in an unsigned slider and stays -1 in a signed one.
        f.slider->setSigned(row.isSigned);
        f.slider->setValue(row.in);
        EXPECT_DOUBLE_EQ(f.slider->value(), row.out) << row.in;
    }
    EXPECT_EQ(values.count(), 0);
}

TEST(ColorSlider, DrawsItsTrackTicksAndAHandleOfTheTrackColour)
{
    SliderFixture f;
    ASSERT_TRUE(f.show());
    // 2 ticks: at both ends only; the handle at value 1 stands r - 1 from the top.
    f.slider->setTicksNumber(2);
    f.slider->setValue(1.0);
    QImage image = f.slider->grab().toImage();
    // The track spans columns 2..8 of the 12-pixel slider; the ramp's own rows away from the handle and ticks.
    const QImage ramp = f.slider->backgroundDelegate()->createBackground(QRect(0, 0, 7, 150), true, 0, 1);
    for (int row : { 40, 75, 120 })
        EXPECT_EQ(image.pixel(2, row), ramp.pixel(0, row)) << row;
    // The handle is filled with the top row's colour (white) and centred at row 4.
    EXPECT_EQ(QColor(image.pixel(5, 4)), QColor(ramp.pixel(0, 0)));

    // The ticks lie over the track at i / (n - 1) of the range: the rows where a grab with ticks differs from one
    // without.
    const auto tickRows = [&f](int count) {
        // Both grabs have the same handle, so it cancels out and the rows that differ are those
        // where a tick is drawn. A tick covered by the handle would not appear.
        f.slider->setTicksNumber(count);
        f.slider->setTicksVisible(true);
        const QImage with = f.slider->grab().toImage();
        f.slider->setTicksVisible(false);
        const QImage without = f.slider->grab().toImage();
        QList<int> rows;
        for (int y = 0; y < with.height(); ++y)
            if (with.pixel(4, y) != without.pixel(4, y))
                rows << y;
        return rows;
    };
    // The handle is moved to the middle, away from the ticks at both ends.
    f.slider->setValue(0.5);
    const QList<int> ten = tickRows(10);
    for (int i = 1; i < 9; ++i) {
        // Tick i stands at (1 - i / 9) × 150 from the top, so tick 3 is at 100. Half a pixel is
        // added to the row because q is measured from edges and not from pixel centres.
        const float q = (1.0f - i / 9.0f) * 150.0f;
        const bool found
            = std::any_of(ten.begin(), ten.end(), [q](int row) { return std::abs(row + 0.5f - q) <= 1.0f; });
        // A tick within 7 pixels of the handle's centre at 75 may be covered. With ten ticks the
        // nearest stand at 83.3 and 66.7, so they still have to be found.
        const bool underHandle = std::abs(q - 75.0f) < 7.0f;
        EXPECT_TRUE(found || underHandle) << "tick " << i << " at " << q;
    }
    const QList<int> two = tickRows(2);
    for (int row : two)
        EXPECT_TRUE(row <= 1 || row >= 148) << "with two ticks only the ends: row " << row;
    // With one tick the division by n - 1 would be by zero, so this case needs its own answer: the
    // bottom row.
    for (int row : tickRows(1))
        EXPECT_GE(row, 148) << "a single tick at the minimum";
    EXPECT_LT(two.size(), ten.size());

    // Disabled, or without a delegate: a grey track and no delegate call.
    f.slider->setEnabled(false);
    image = f.slider->grab().toImage();
    EXPECT_EQ(QColor(image.pixel(2, 30)), QColor(0x99, 0x99, 0x99));
    EXPECT_EQ(QColor(image.pixel(5, 75)), QColor(0x33, 0x33, 0x33)) << "the dark disabled handle";
    // The slider is enabled again before the delegate is removed, so the grey track that follows
    // is due to the missing delegate alone.
    f.slider->setEnabled(true);
    f.slider->setBackgroundDelegate({});
    image = f.slider->grab().toImage();
    EXPECT_EQ(QColor(image.pixel(2, 30)), QColor(0x99, 0x99, 0x99));
    EXPECT_EQ(f.slider->maximumWidth(), 12);
}

TEST(ColorPreview, SplitsAtTwoThirdsAndAPressEmitsThePartsColour)
{
    TestWindow window;
    auto* preview = new ColorPreview(&window);
    preview->setGeometry(10, 10, 100, 20);
    ASSERT_TRUE(window.showActive(QRect(100, 100, 140, 50)));
    preview->setColor(Rgb(1.0f, 0.0f, 0.0f));
    preview->setReferenceColor(Rgb(0.0f, 0.0f, 1.0f));
    const QImage image = preview->grab().toImage();
    // Two thirds of 100 pixels is 66.7, cut to 66. Column 65 is therefore the last one of the
    // current colour, and column 66 the first of the reference.
    EXPECT_EQ(QColor(image.pixel(65, 10)), QColor(Qt::red));
    EXPECT_EQ(QColor(image.pixel(66, 10)), QColor(Qt::blue));
    EXPECT_EQ(QColor(image.pixel(99, 10)), QColor(Qt::blue));

    registerWidgetTypes();
    // The signal is given by its text signature, so its argument type is looked up by name. That
    // is why the types are registered just before.
    QSignalSpy spy(preview, SIGNAL(colorChanged(Rgb)));
    QTest::mouseClick(preview, Qt::LeftButton, {}, QPoint(66, 10));
    QTest::mouseClick(preview, Qt::LeftButton, {}, QPoint(20, 10));
    // A click is a press and a release, yet two clicks give two signals, so the release does not
    // emit.
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).value<Rgb>(), Rgb(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(spy.at(1).at(0).value<Rgb>(), Rgb(1.0f, 0.0f, 0.0f));

    // Linear mode shows the sRGB encoding.
    preview->setScaleDelegate(QSharedPointer<LinearScaleDelegate>::create());
    preview->setColor(Rgb(0.5f, 0.5f, 0.5f));
    // 0.5 encodes to 0.735356, and 0.735356 × 255 = 187.5 rounds to 188.
    EXPECT_EQ(qRed(preview->grab().toImage().pixel(10, 10)), 188);
}

TEST(ColorSpectrum, PicksWithinItsFieldAndRepaintsOnlyAroundTheMarker)
{
    TestWindow window;
    auto* spectrum = new ColorSpectrum(&window);
    spectrum->setGeometry(10, 10, 200, 200);
    spectrum->setBackgroundDelegate(QSharedPointer<SpectrumBgDelegateT<SVGenerator>>::create());
    ASSERT_TRUE(window.showActive(QRect(100, 100, 240, 240)));
    QSignalSpy spy(spectrum, &ColorSpectrum::valuesChanged);
    // x grows to the right and y upwards, so the top left corner is (0, 1). The last two points
    // lie outside the field, and each coordinate is clamped by itself: (-30, 250) gives (0, 0).
    const struct
    {
        QPoint at;
        double x, y;
    } rows[] = { { { 0, 0 }, 0, 1 }, { { 199, 199 }, 1, 0 }, { { -30, 250 }, 0, 0 }, { { 398, -5 }, 1, 1 } };
    for (const auto& row : rows) {
        sendMouse(spectrum, QEvent::MouseButtonPress, row.at, Qt::LeftButton, Qt::LeftButton);
        sendMouse(spectrum, QEvent::MouseButtonRelease, row.at, Qt::LeftButton, Qt::NoButton);
        EXPECT_DOUBLE_EQ(spectrum->x(), row.x) << row.at.x();
        EXPECT_DOUBLE_EQ(spectrum->y(), row.y) << row.at.y();
    }
    EXPECT_EQ(spy.count(), 4);

    spectrum->setValues(0.5, 0.5);
    // The full repaints caused so far must be handled before the recorder is attached; otherwise
    // they would count as painted by the drag.
    QCoreApplication::processEvents();
    PaintRecorder paints(spectrum);
    QTest::mousePress(spectrum, Qt::LeftButton, {}, QPoint(100, 100));
    sendMouse(spectrum, QEvent::MouseMove, QPoint(110, 90), Qt::NoButton, Qt::LeftButton);
    QCoreApplication::processEvents();
    // The two squares surround the marker before and after the move, at (100, 100) and (110, 90),
    // with about 10 pixels on each side. Both are needed, since the old marker has to be erased as
    // well.
    const QRegion allowed = QRegion(QRect(90, 90, 21, 21)) + QRegion(QRect(100, 80, 20, 20));
    EXPECT_FALSE(paints.region.isEmpty());
    EXPECT_TRUE(allowed.contains(paints.region.boundingRect()) || (paints.region - allowed).isEmpty())
        << "painted " << paints.region.boundingRect().x() << "," << paints.region.boundingRect().y() << " "
        << paints.region.boundingRect().width() << "x" << paints.region.boundingRect().height();
    QTest::mouseRelease(spectrum, Qt::LeftButton, {}, QPoint(110, 90));
    EXPECT_EQ(spectrum->markerPosition(), QPoint(110, 90));
}

// The colour editor in a window of the benchmark's size.
struct EditorFixture
{
    // The image path and the types are set up before the editor is built. In linear mode the
    // editor takes its colour as linear and shows it in sRGB.
    explicit EditorFixture(bool linear = false)
    {
        useResourceStyle();
        registerWidgetTypes();
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        editor = new ColorWidget(linear, &window);
        layout->addWidget(editor);
    }
    bool show() { return window.showActive(QRect(100, 100, 600, 500)); }
    template <typename T = QWidget> T* child(const char* name) const
    {
        // A missing child is reported by name, but null is still returned, so a caller that uses
        // the pointer at once would crash after the message.
        T* found = editor->findChild<T*>(QString::fromLatin1(name));
        EXPECT_TRUE(found) << name;
        return found;
    }
    // The form numbers its fields from 1: 1 to 3 start as H, S, V, and 4 to 6 are R, G, B.
    ColorSlider* slider(int i) const { return child<ColorSlider>(QStringLiteral("slider%1").arg(i).toLatin1()); }
    QDoubleSpinBox* box(int i) const { return child<QDoubleSpinBox>(QStringLiteral("spinBox%1").arg(i).toLatin1()); }
    QString label(int i) const { return child<QLabel>(QStringLiteral("label%1").arg(i).toLatin1())->text(); }

    TestWindow window;
    ColorWidget* editor = nullptr;
};

TEST(ColorWidget, BuildsTheNamedForm)
{
    EditorFixture f;
    EXPECT_EQ(f.editor->objectName(), QStringLiteral("ColorWidget"));
    EXPECT_EQ(f.editor->minimumSize(), QSize(275, 220));
    for (const char* name : { "colorPreview", "colorPicker", "dynamic", "switchMode", "spectrum", "slider1_wrapper",
             "slider2_wrapper", "slider3_wrapper" })
        f.child(name);
    EXPECT_EQ(f.editor->findChild<QLayout*>(QStringLiteral("verticalLayout_9")), f.editor->layout());
    EXPECT_TRUE(f.editor->findChild<QLayout*>(QStringLiteral("slider2_wrapper_layout")));
    EXPECT_TRUE(f.child<QToolButton>("dynamic")->isChecked());
    EXPECT_EQ(
        f.child<QToolButton>("colorPicker")->toolTip(), QStringLiteral("Press and drag around to select your color."));
    EXPECT_EQ(f.child("slider1_wrapper")->focusPolicy(), Qt::ClickFocus);
    for (int i = 1; i <= 6; ++i) {
        QDoubleSpinBox* box = f.box(i);
        EXPECT_EQ(box->decimals(), 3);
        // The red box steps by 0.01 while the others step by 0.001, so the expected step depends
        // on the index.
        EXPECT_DOUBLE_EQ(box->singleStep(), i == 4 ? 0.01 : 0.001) << i;
        EXPECT_EQ(box->buttonSymbols(), QAbstractSpinBox::NoButtons);
        EXPECT_EQ(box->maximumWidth(), 38);
        EXPECT_EQ(f.label(i), QString(QChar::fromLatin1("HSVRGB"[i - 1])));
    }
    // The mode switch exchanges the labels, not the fields; twice restores them.
    QSignalSpy spy(f.editor, &ColorWidget::colorChanged);
    f.child<QToolButton>("switchMode")->click();
    // After one switch the first three labels read R, G, B and the fourth H. The second click must
    // restore the start, and neither click counts as a change of colour.
    EXPECT_EQ(f.label(1) + f.label(2) + f.label(3) + f.label(4), QStringLiteral("RGBH"));
    f.child<QToolButton>("switchMode")->click();
    EXPECT_EQ(f.label(1) + f.label(2) + f.label(3), QStringLiteral("HSV"));
    EXPECT_EQ(spy.count(), 0);
}

TEST(ColorWidget, ADragOnTheHueSliderEmitsOncePerMoveAndKeepsTheFieldsInStep)
{
    EditorFixture f;
    ASSERT_TRUE(f.show());
    f.editor->setColor(Rgb(0.0f, 0.0f, 1.0f)); // hue 2/3, s = v = 1
    QSignalSpy spy(f.editor, &ColorWidget::colorChanged);
    QWidget* wrapper = f.child("slider1_wrapper");
    ColorSlider* slider = f.slider(1);
    // The events go to the wrapper, so the slider's top is converted into wrapper coordinates
    // before rows are added to it.
    const int top = slider->mapTo(wrapper, QPoint(0, 0)).y();
    const int length = slider->height();
    // The wrapper is wider than the slider: a press beside it counts.
    const int x = wrapper->width() - 2;
    // This is the slider's bottom row, so the hue becomes exactly 0. The press counts as one
    // emission.
    QTest::mousePress(wrapper, Qt::LeftButton, {}, QPoint(x, top + length - 1));
    EXPECT_EQ(spy.count(), 1);
    EXPECT_DOUBLE_EQ(f.box(1)->value(), 0.0);
    for (int step = 1; step <= 5; ++step) {
        // Each step climbs a sixth of the track in whole pixels: with a height of 121 that is 20
        // rows. The drag ends near 5/6 of a turn, so it passes through different hue sectors
        // without reaching the wrap at 1.
        const int row = top + length - 1 - step * (length - 1) / 6;
        sendMouse(wrapper, QEvent::MouseMove, QPoint(x, row), Qt::NoButton, Qt::LeftButton);
        ASSERT_EQ(spy.count(), 1 + step);
        // The expected colour is computed from the slider's own value, which avoids errors from
        // pixel rounding. Saturation and value stay at 1 as they were for blue.
        const float h = static_cast<float>(slider->value());
        // The boxes show three decimals, so half of the last digit, 0.0005, is the largest
        // rounding error.
        EXPECT_NEAR(f.box(1)->value(), h, 5e-4);
        const Rgb rgb = hsvToRgb(Rgb(h, 1.0f, 1.0f));
        EXPECT_EQ(spy.last().at(0).value<PaintData::Float3>(), rgb);
        EXPECT_NEAR(f.box(4)->value(), rgb.x(), 5e-4);
        EXPECT_NEAR(f.box(5)->value(), rgb.y(), 5e-4);
        EXPECT_NEAR(f.box(6)->value(), rgb.z(), 5e-4);
    }
    QTest::mouseRelease(wrapper, Qt::LeftButton, {}, QPoint(x, top));
    EXPECT_EQ(spy.count(), 6);
    EXPECT_NEAR(f.editor->color().x(), hsvToRgb(Rgb(static_cast<float>(slider->value()), 1, 1)).x(), 1e-6);

    // A drag on the spectrum sets saturation and value.
    auto* spectrum = f.child<ColorSpectrum>("spectrum");
    spy.clear();
    // The drag runs from the bottom left, where saturation and value are both 0, to the top right,
    // where both are 1. The press and the move make two emissions.
    QTest::mousePress(spectrum, Qt::LeftButton, {}, QPoint(0, spectrum->height() - 1));
    sendMouse(spectrum, QEvent::MouseMove, QPoint(spectrum->width() - 1, 0), Qt::NoButton, Qt::LeftButton);
    QTest::mouseRelease(spectrum, Qt::LeftButton, {}, QPoint(spectrum->width() - 1, 0));
    ASSERT_EQ(spy.count(), 2);
    EXPECT_DOUBLE_EQ(f.box(2)->value(), 1.0);
    EXPECT_DOUBLE_EQ(f.box(3)->value(), 1.0);
    EXPECT_NEAR(f.slider(3)->value(), 1.0, 1e-6);
}

TEST(ColorWidget, UpAndDownOnAFocusedSliderStepLikeADrag)
{
    EditorFixture f;
    ASSERT_TRUE(f.show());
    f.editor->setColor(Rgb(0.5f, 0.5f, 0.5f)); // v = 0.5
    QWidget* wrapper = f.child("slider3_wrapper");
    // The keys are handled on the wrapper, which has the focus policy, so the focus goes there and
    // not to the slider itself.
    wrapper->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(wrapper->hasFocus());
    QSignalSpy spy(f.editor, &ColorWidget::colorChanged);
    // Up adds 0.05, taking 0.5 to 0.55. With Shift the step is 0.01, so Down then gives 0.54.
    QTest::keyClick(wrapper, Qt::Key_Up);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_NEAR(f.slider(3)->value(), 0.55, 1e-6);
    EXPECT_NEAR(f.box(3)->value(), 0.55, 1e-6);
    // The colour is a grey with saturation 0, so each channel equals the value and red alone is
    // enough to check.
    EXPECT_NEAR(spy.at(0).at(0).value<PaintData::Float3>().x(), 0.55f, 1e-6f);
    QTest::keyClick(wrapper, Qt::Key_Down, Qt::ShiftModifier);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_NEAR(f.slider(3)->value(), 0.54, 1e-6);
}

TEST(ColorWidget, TypingANumberAndClickingTheReferenceEmitThroughTheEditor)
{
    EditorFixture f;
    ASSERT_TRUE(f.show());
    f.editor->setColor(Rgb(0.2f, 0.4f, 0.6f));
    QSignalSpy spy(f.editor, &ColorWidget::colorChanged);
    EXPECT_EQ(spy.count(), 0) << "setColor does not emit";
    QDoubleSpinBox* red = f.box(4);
    red->setFocus();
    // The old text is selected so that the typed characters replace it. More than one keystroke
    // may emit, so only the last colour is compared.
    red->findChild<QLineEdit*>()->selectAll();
    QTest::keyClicks(red, QStringLiteral("0.5"));
    ASSERT_GE(spy.count(), 1);
    EXPECT_NEAR(spy.last().at(0).value<PaintData::Float3>().x(), 0.5f, 1e-6);
    // For (0.5, 0.4, 0.6) the hue is (4 + 0.1 / 0.2) / 6 = 0.75, the saturation 0.2 / 0.6 and the
    // value 0.6. The box, the slider and the spectrum must all follow the typed red.
    const Rgb hsv = rgbToHsv(Rgb(0.5f, 0.4f, 0.6f));
    EXPECT_NEAR(f.box(1)->value(), hsv.x(), 5e-4);
    EXPECT_NEAR(f.slider(2)->value(), hsv.y(), 1e-4);
    EXPECT_NEAR(f.child<ColorSpectrum>("spectrum")->y(), hsv.z(), 1e-6);

    // The preview's right part gives back the colour last set.
    spy.clear();
    QWidget* preview = f.child("colorPreview");
    // Three pixels from the right edge is inside the reference part. The typed red has not changed
    // the reference, so the click returns to the colour given to setColor.
    QTest::mouseClick(preview, Qt::LeftButton, {}, QPoint(preview->width() - 3, preview->height() / 2));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<PaintData::Float3>(), Rgb(0.2f, 0.4f, 0.6f));
    EXPECT_EQ(f.editor->color(), Rgb(0.2f, 0.4f, 0.6f));

    // With s = 0 a typed hue stays although the colour is grey.
    f.editor->setColor(Rgb(0.5f, 0.5f, 0.5f));
    // Any hue gives the same grey when the saturation is 0, so the hue cannot be recovered from
    // the colour. The field has to keep the typed number and not recompute it.
    f.box(1)->setValue(0.25);
    EXPECT_DOUBLE_EQ(f.box(1)->value(), 0.25);
    EXPECT_EQ(f.editor->color(), Rgb(0.5f, 0.5f, 0.5f));
}

TEST(ColorWidget, LinearModeShowsTheStoredColourInSrgb)
{
    EditorFixture f(true);
    ASSERT_TRUE(f.show());
    f.editor->setColor(Rgb(0.5f, 0.5f, 0.5f)); // v = 0.5
    // The number box shows the stored linear 0.5, while the slider places its handle by the
    // encoded 0.735. The two differ on purpose in linear mode.
    EXPECT_DOUBLE_EQ(f.box(3)->value(), 0.5);
    ColorSlider* slider = f.slider(3);
    EXPECT_NEAR(slider->scaleDelegate()->toDisplay(static_cast<float>(slider->value())), 0.735, 1e-3);
    // The handle stands about 0.735 of the track above its bottom: its fill is the track colour there.
    QCoreApplication::processEvents();
    const QImage grab = slider->grab().toImage();
    // The row is counted from the top and rounded to the nearest pixel: for a height of 200,
    // 0.264644 × 200 = 52.9 gives row 53.
    const int row = static_cast<int>(std::floor((1.0 - 0.735356) * slider->height() + 0.5));
    EXPECT_NEAR(qRed(grab.pixel(slider->width() / 2, row)), 187, 2);

    // A press at the middle of the track stores about 0.214.
    QSignalSpy spy(f.editor, &ColorWidget::colorChanged);
    QWidget* wrapper = f.child("slider3_wrapper");
    // The middle of the track is 0.5 as shown, and decoding gives ((0.5 + 0.055) / 1.055)^2.4,
    // about 0.214, as the stored value.
    const QPoint middle = slider->mapTo(wrapper, QPoint(slider->width() / 2, (slider->height() - 1) / 2));
    QTest::mouseClick(wrapper, Qt::LeftButton, {}, middle);
    ASSERT_GE(spy.count(), 1);
    EXPECT_NEAR(f.editor->color().x(), 0.214, 2e-3);
    EXPECT_NEAR(f.box(3)->value(), 0.214, 2e-3);
    f.editor->setLinearMode(false);
    EXPECT_NEAR(f.editor->color().x(), 0.214, 2e-3) << "the stored colour is not converted";
}

TEST(ColorWidget, TheTracksAndTheSpectrumEqualTheOracle)
{
    EditorFixture f;
    ASSERT_TRUE(f.show());
    const Rgb colour(0.8f, 0.3f, 0.2f);
    f.editor->setColor(colour);
    QCoreApplication::processEvents();
    // For this colour the hue is about 0.028, the saturation 0.75 and the value 0.8. They are the
    // parameters handed to the script below.
    const Rgb hsv = rgbToHsv(colour);
    auto trackOf = [](ColorSlider* slider) {
        const QImage grab = slider->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The track is the middle 7 columns of the slider, so the grab is cut to them before it is
        // compared.
        return grab.copy(QRect((slider->width() - 7) / 2, 0, 7, slider->height()));
    };
    // Away from the handle (radius 6 about its centre).
    auto awayFromHandle = [](ColorSlider* slider) {
        const int centre = static_cast<int>((1.0 - slider->value()) * slider->height());
        // The centre is captured by value because the returned filter outlives this call. It
        // leaves out 7 rows on either side of the handle.
        return [centre](int, int y) { return std::abs(y - centre) > 7; };
    };
    // a and b are the two components that stay fixed along the ramp. With "dynamic" on they follow
    // the edited colour. With it off the hue ramp uses saturation 1 and value 0.8, the saturation
    // ramp keeps the hue, and the value ramp runs from black to white.
    const struct
    {
        int slider;
        QString kind;
        float a, b;
        bool dynamic;
    } hsvRows[]
        = { { 1, "H", hsv.y(), hsv.z(), true }, { 2, "S", hsv.x(), hsv.z(), true }, { 3, "V", hsv.x(), hsv.y(), true },
              { 1, "H", 1.0f, 0.8f, false }, { 2, "S", hsv.x(), 0.8f, false }, { 3, "V", 0.0f, 0.0f, false } };
    for (const auto& row : hsvRows) {
        f.child<QToolButton>("dynamic")->setChecked(row.dynamic);
        QCoreApplication::processEvents();
        ColorSlider* slider = f.slider(row.slider);
        const QImage track = trackOf(slider);
        // One level per channel is allowed for different rounding in the two drawings.
        EXPECT_LE(largestDifference(track, oracle(row.kind, track.size(), row.a, row.b), awayFromHandle(slider)), 1)
            << row.kind.toStdString() << " dynamic " << row.dynamic;
    }
    // The loop ends with "dynamic" off, so it is switched on again for the spectrum and the RGB
    // ramps.
    f.child<QToolButton>("dynamic")->setChecked(true);
    auto* spectrum = f.child<ColorSpectrum>("spectrum");
    const QImage field = spectrum->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint marker = spectrum->markerPosition();
    // The field depends on the hue alone, and the last argument is a filler. A square of 10 pixels
    // on each side of the marker is left out because the marker covers the colours there.
    EXPECT_LE(largestDifference(field, oracle(QStringLiteral("SV"), field.size(), hsv.x(), 0),
                  [marker](int x, int y) { return std::abs(x - marker.x()) > 10 || std::abs(y - marker.y()) > 10; }),
        1);

    f.child<QToolButton>("switchMode")->click();
    QCoreApplication::processEvents();
    const char* rgbKinds[] = { "R", "G", "B" };
    for (int i = 0; i < 3; ++i) {
        ColorSlider* slider = f.slider(i + 1);
        const QImage track = trackOf(slider);
        // The script receives the two other channels in RGB order: green and blue for the red
        // ramp, red and blue for the green one, red and green for the blue one.
        const float a = i == 0 ? colour.y() : colour.x();
        const float b = i == 2 ? colour.y() : colour.z();
        EXPECT_LE(largestDifference(
                      track, oracle(QString::fromLatin1(rgbKinds[i]), track.size(), a, b), awayFromHandle(slider)),
            1)
            << rgbKinds[i];
    }
}

TEST(ColorWidget, TheScreenPickerTakesThePixelUnderThePointer)
{
    // A program that cannot be started also returns a non-zero code, so the test is skipped both
    // without the tool and without a usable display.
    if (QProcess::execute(QStringLiteral("xsetroot"), { QStringLiteral("-solid"), QStringLiteral("#336699") }) != 0)
        GTEST_SKIP() << "xsetroot (x11-xserver-utils) is needed";
    for (const bool linear : { false, true }) {
        EditorFixture f(linear);
        ASSERT_TRUE(f.show());
        QSignalSpy spy(f.editor, &ColorWidget::colorChanged);
        QWidget* picker = f.child("colorPicker");
        const QPoint on = picker->mapToGlobal(picker->rect().center());
        auto xdotool
            = [](const QStringList& arguments) { return QProcess::execute(QStringLiteral("xdotool"), arguments); };
        // The pointer is moved by the X server and not by a synthetic event, because the pick has
        // to work outside the window, where no widget would receive one.
        ASSERT_EQ(xdotool({ "mousemove", QString::number(on.x()), QString::number(on.y()) }), 0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return picker->underMouse() || QCursor::pos() == on; }, 5000));
        ASSERT_EQ(xdotool({ "mousedown", "1" }), 0);
        // The override cursor is the sign that picking has begun. Moving away before it appears
        // could leave the editor without a pick.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::overrideCursor() != nullptr; }, 5000));
        // Out of the window, over the bare root window.
        ASSERT_EQ(xdotool({ "mousemove", "30", "1000" }), 0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return spy.count() >= 1; }, 3000));
        ASSERT_EQ(xdotool({ "mouseup", "1" }), 0);
        // The cursor must be back to normal before the screen is read; this also shows that the
        // release ended the pick.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::overrideCursor() == nullptr; }, 5000));
        // Usually the root colour set above; but the display is shared with other tests, whose windows may cover
        // that point, so the pick is compared with what the screen shows there.
        const QColor shown = QGuiApplication::primaryScreen()->grabWindow(0, 30, 1000, 1, 1).toImage().pixelColor(0, 0);
        // The screen holds sRGB bytes, so they are scaled to 0..1 first and decoded afterwards
        // when the editor stores linear colours.
        Rgb expected(shown.red() / 255.0f, shown.green() / 255.0f, shown.blue() / 255.0f);
        if (linear)
            expected = sRgbToLinear(expected);
        // Several moves may each have reported a colour, so the last one is taken.
        const Rgb picked = spy.last().at(0).value<PaintData::Float3>();
        EXPECT_NEAR(picked.x(), expected.x(), 1e-6) << "linear " << linear;
        EXPECT_NEAR(picked.y(), expected.y(), 1e-6);
        EXPECT_NEAR(picked.z(), expected.z(), 1e-6);
        EXPECT_EQ(f.editor->color(), picked);
    }
}

TEST(PickerCursorScope, PushesThePickerCursorForItsLifetime)
{
    // The search path has to exist before the cursor is first asked for, since its image is found
    // through it.
    useResourceStyle();
    const QCursor& cursor = PickerCursorScope::cursor();
    EXPECT_EQ(cursor.hotSpot(), QPoint(3, 25));
    EXPECT_EQ(cursor.pixmap().size(), QSize(32, 32));
    const QImage image = cursor.pixmap().toImage();
    // Pixels that are at least partly opaque are counted. An image that was not found would leave
    // the cursor empty, whatever its size and hot spot.
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            opaque += qAlpha(image.pixel(x, y)) > 0;
    EXPECT_GT(opaque, 50) << "the picker image was found";
    {
        // The inner block ends the scope object's life, and its destructor must take the cursor
        // off again. The null override cursor below also shows that nothing else was left on the
        // stack.
        const PickerCursorScope scope;
        ASSERT_TRUE(QGuiApplication::overrideCursor());
        EXPECT_EQ(QGuiApplication::overrideCursor()->hotSpot(), QPoint(3, 25));
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

} // namespace
} // namespace Qvx::test
