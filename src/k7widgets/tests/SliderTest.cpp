/*
 * Checks a numeric slider from its number helpers up to gestures in a shown window. The first
 * tests call the rounding functions, validators, header and key filter on their own; later ones
 * drive a whole Slider, whose range, precision, step and value act on one another. PairRecorder
 * listens to both valueChanged forms, so a test can tell how often a change was announced as well
 * as what the value became. SliderGesture puts a new slider in a window for a test and turns track
 * positions into pixels for the mouse events. The last test repeats a drag and a typed number
 * through the X display.
 */
#include "k7widgets/src/Slider.h"

#include "WidgetTestWindow.h"
#include "k7widgets/src/DoubleValidator.h"
#include "k7widgets/src/NumericHelpers.h"
#include "k7widgets/src/SliderHeader.h"
#include "k7widgets/src/SliderKeyEventFilter.h"

#include <QCursor>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QStyleOptionSlider>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace Qvx::test {
namespace {

// Every valueChanged of a slider, checked to come as (int, double) pairs, the int form first.
struct PairRecorder
{
    // The lambdas hold this, so a recorder has to stay where it was built; its QObject member
    // already forbids copying. It sees nothing emitted before it is attached, so setup that should
    // not count goes first.
    explicit PairRecorder(Slider* slider)
    {
        QObject::connect(slider, QOverload<int>::of(&Slider::valueChanged), &context, [this](int v) {
            // The flag joins the two connections: the int form sets it and the double form clears
            // it. A value of 2.5 arrives as int 3 and then double 2.5, stored at the same index of
            // both lists.
            EXPECT_FALSE(pendingInt) << "two int forms in a row";
            pendingInt = true;
            lastInt = v;
        });
        QObject::connect(slider, QOverload<double>::of(&Slider::valueChanged), &context, [this](double v) {
            EXPECT_TRUE(pendingInt) << "a double form without its int form first";
            pendingInt = false;
            ints.append(lastInt);
            doubles.append(v);
        });
    }
    // Counts finished pairs, as the lists grow when the double form arrives; an int form still
    // waiting for its partner is not included.
    int count() const { return doubles.size(); }

    QObject context; // the connections end with the recorder
    QList<int> ints;
    QList<double> doubles;
    bool pendingInt = false;
    int lastInt = 0;
};

QLineEdit* editorOf(const Slider& slider)
{
    // The search goes by object name through children at any depth, and gives null if no line edit
    // is named "value".
    return slider.findChild<QLineEdit*>(QStringLiteral("value"));
}

TEST(SliderNumbers, HelpersFollowTheirRules)
{
    // The tolerance grows with the numbers: a gap of 0.5 at a million is a relative 5e-7 and
    // counts as equal, while the far smaller gap of 1e-8 at 0.001 is a relative 1e-5 and does not.
    EXPECT_TRUE(fuzzyEqual(1.0, 1.0 + 1e-10));
    EXPECT_TRUE(fuzzyEqual(1e6, 1e6 + 0.5));
    EXPECT_FALSE(fuzzyEqual(1.0, 1.0 + 1e-5));
    EXPECT_FALSE(fuzzyEqual(1e-3, 1e-3 + 1e-8));

    const struct
    {
        // A step above 1 does not snap to its multiples: 12.3 with step 5 gives 12 and not 10.
        // Below 1 the fraction snaps to the step, so 12.34 with 0.25 gives 12.25. The negative
        // half -2.5 goes up to -2, and a step of 0 leaves the number as it is.
        double v, s, expected;
    } steps[] = { { 12.34, 0.25, 12.25 }, { 12.3, 5.0, 12.0 }, { 0.42, 0.1, 0.4 }, { -2.5, 1.0, -2.0 },
        { 17.3, 5.0, 17.0 }, { 3.7, 0.0, 3.7 } };
    for (const auto& row : steps)
        EXPECT_DOUBLE_EQ(roundToStep(row.v, row.s), row.expected) << row.v << " step " << row.s;
    EXPECT_DOUBLE_EQ(roundFractionToStep(12.34, 0.25), 12.25);

    const struct
    {
        // The expected counts fit six minus the power of ten, but not below 0: 100 is 10 to the 2
        // and gives 4, while 1e7 would give -1 and so gives 0. Zero, negative numbers and NaN have
        // no such power and get 12.
        double x;
        int expected;
    } decimals[] = { { 100, 4 }, { 1, 6 }, { 1000, 3 }, { 1e7, 0 }, { 0, 12 }, { -5, 12 }, { std::nan(""), 12 } };
    for (const auto& row : decimals)
        EXPECT_EQ(decimalsFor(row.x), row.expected) << row.x;

    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        // Casting a double outside the int range is undefined in C++, so such input has to be
        // caught before the cast: NaN becomes 0 and the rest stops at INT_MIN or INT_MAX. Rounding
        // takes halves upwards, so 2.5 gives 3 and -2.5 gives -2.
        double v;
        int rounded, truncated;
    } ints[] = { { 2.5, 3, 2 }, { -2.5, -2, -2 }, { std::nan(""), 0, 0 }, { 1e300, INT_MAX, INT_MAX },
        { -inf, INT_MIN, INT_MIN }, { 2147483647.4, INT_MAX, INT_MAX } };
    for (const auto& row : ints) {
        EXPECT_EQ(roundToInt(row.v), row.rounded) << row.v;
        EXPECT_EQ(truncateToInt(row.v), row.truncated) << row.v;
    }
}

TEST(SliderValidators, AcceptBothDecimalPointsAndConfirmIntermediateInput)
{
    // Both validators get the same bounds but judge 150 and the empty text differently. The
    // slider's one accepts them, which lets Return confirm them in an editor; the range one calls
    // them Intermediate.
    SliderDoubleValidator slider(0, 100, 2);
    DoubleRangeValidator range(0, 100, 2);
    const struct
    {
        QString input;
        QString normalized;
        QValidator::State slider, range;
    } rows[] = {
        { "1,5", "1.5", QValidator::Acceptable, QValidator::Acceptable },
        { "150", "150", QValidator::Acceptable, QValidator::Intermediate },
        { "", "", QValidator::Acceptable, QValidator::Intermediate },
        { "-5", "-5", QValidator::Invalid, QValidator::Invalid },
        { "1.234", "1.234", QValidator::Invalid, QValidator::Invalid },
    };
    for (const auto& row : rows) {
        // validate() takes its text by reference and may rewrite it, here turning the comma of
        // "1,5" into a point. Separate copies keep the first validator from handing corrected text
        // to the second.
        QString a = row.input;
        QString b = row.input;
        int pos = 0;
        EXPECT_EQ(slider.validate(a, pos), row.slider) << row.input.toStdString();
        EXPECT_EQ(range.validate(b, pos), row.range) << row.input.toStdString();
        EXPECT_EQ(a, row.normalized);
    }
    EXPECT_DOUBLE_EQ(range.toDouble(QStringLiteral("1,5")), 1.5);
    EXPECT_DOUBLE_EQ(range.parse(QStringLiteral("2.25")), 2.25);
    EXPECT_DOUBLE_EQ(range.toDouble(QStringLiteral("abc")), 0.0);
    // In German the comma marks decimals and the point separates groups, so a plain conversion in
    // that locale would not read "2.5" as 2.5.
    EXPECT_DOUBLE_EQ(DoubleValidator::toDouble(QStringLiteral("2.5"), QLocale(QLocale::German)), 2.5);
    // The last two arguments are the range of the slider, kept apart from the validator's own 0 to
    // 1000.
    SliderDoubleValidator withRange(0, 1000, 2, -1, 1);
    EXPECT_EQ(withRange.sliderMin(), -1);
    EXPECT_EQ(withRange.sliderMax(), 1);
}

TEST(SliderHeader, ShowsNumbersWithTheValidatorsDecimalsAndWidth)
{
    DoubleRangeValidator validator(0, 100, 6);
    // The braces matter: with round brackets this line would declare a function that takes a
    // reference named validator.
    SliderHeader header { QPointer<QDoubleValidator>(&validator) };
    auto* editor = header.findChild<QLineEdit*>(QStringLiteral("value"));
    auto* separator = header.findChild<QWidget*>(QStringLiteral("valueSeparator"));
    ASSERT_TRUE(editor && separator);
    EXPECT_STREQ(editor->metaObject()->className(), "Qvx::CustomLineEdit");
    const struct
    {
        int decimals;
        double value;
        const char* text;
    } rows[] = { { 6, 0, "0" }, { 6, 0.5, "0.5" }, { 6, 12.3456789, "12.345679" }, { 0, 100, "100" },
        { 2, 12.5, "12.5" }, { 2, 12, "12" } };
    for (const auto& row : rows) {
        // The header takes the number of decimals from the validator, so that is changed before
        // setValue(). It is an upper limit: 12.3456789 becomes 12.345679 with six, while 12.5
        // stays "12.5" with two. Trailing zeros go from the fraction alone, or 100 without
        // decimals would shrink to "1".
        validator.setDecimals(row.decimals);
        header.setValue(row.value);
        EXPECT_EQ(editor->text(), QString::fromLatin1(row.text)) << row.value;
    }
    const int cap = QFontMetrics(editor->font()).capHeight();
    // No setValue() follows, so the header has to react to the range change itself. The limits are
    // multiples of the font's capital height, 8 here and 3 for 0 to 1 without decimals, so the
    // test does not depend on one font's pixel size.
    validator.setRange(0, 100, 4);
    EXPECT_EQ(editor->maximumWidth(), 8 * cap);
    EXPECT_EQ(separator->maximumWidth(), 8 * cap);
    validator.setRange(0, 1, 0);
    EXPECT_EQ(editor->maximumWidth(), 3 * cap);
}

TEST(SliderKeyEventFilter, StepsWithinTheSliderRange)
{
    SliderDoubleValidator validator(-1, 1, 6);
    double current = 0;
    QObject target;
    // The filter gets the value from the callback and answers with a signal instead of changing
    // anything. The loop can therefore set current before a press and read the request after it.
    SliderKeyEventFilter filter(
        QPointer<SliderDoubleValidator>(&validator), [&] { return current; }, nullptr);
    target.installEventFilter(&filter);
    QList<double> requested;
    QObject::connect(&filter, &SliderKeyEventFilter::valueRequested, [&](double v) { requested.append(v); });
    const struct
    {
        // The expected numbers fit a step of a twentieth of the range -1 to 1, which is 0.1. Up
        // from 0.32 gives 0.42, rounded to 0.4; up from 0.97 gives 1.07, held at the end of the
        // range, 1.
        double from;
        int key;
        double expected;
    } rows[] = { { 0.32, Qt::Key_Up, 0.4 }, { 0.97, Qt::Key_Up, 1.0 }, { -0.97, Qt::Key_Down, -1.0 } };
    for (const auto& row : rows) {
        current = row.from;
        QKeyEvent press(QEvent::KeyPress, row.key, Qt::NoModifier);
        EXPECT_TRUE(filter.eventFilter(&target, &press));
        // takeLast() needs a list that is not empty, hence the fatal check. It also empties the
        // list again, so the last line of the test can show that a key release and a letter
        // request nothing.
        ASSERT_FALSE(requested.isEmpty());
        EXPECT_NEAR(requested.takeLast(), row.expected, 1e-12) << row.from;
    }
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Up, Qt::NoModifier);
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    EXPECT_FALSE(filter.eventFilter(&target, &release));
    EXPECT_FALSE(filter.eventFilter(&target, &other));
    EXPECT_TRUE(requested.isEmpty());
}

// The slider's value rule, ranges, precision and step, one row per case: what is done to a new slider, then
// what it holds, what its editor shows and how many (int, double) pairs it emitted.
TEST(Slider, ValueRuleRangesAndPrecision)
{
    const struct
    {
        const char* name;
        // Calls within a row run from left to right on the same slider. In "re-commit widens back"
        // the value 5 survives setMin(10) because the editor minimum 0 still allows it, and the
        // slider's minimum ends at 5. The value is the same as before, so the pair from
        // setValue(5) stays the only one.
        std::function<void(Slider&)> act;
        double value, min, max;
        // A change of range can lower the precision but does not raise it again here: a maximum of
        // 1000 brings it from 6 to 3, and going on to 1 leaves it at 3. A fine step does raise it,
        // as 0.0005 needs four decimals where two were set.
        int precision;
        double step;
        // The editor shows the value times the display scale, so 0.5 at scale 100 reads "50" while
        // value() stays 0.5.
        const char* shown;
        // A value moved by a range change is announced too: in the "null value" row setMin(0.5)
        // pushes 0 up to 0.5 and makes the one pair, and setToNullValue() adds none.
        int pairs;
    } rows[] = {
        { "defaults", [](Slider&) {}, 0, 0, 100, 6, 0.01, "0", 0 },
        { "clamped to max", [](Slider& s) { s.setValue(150); }, 100, 0, 100, 6, 0.01, "100", 1 },
        { "editor range widens", [](Slider& s) { s.setEditorMax(200), s.setValue(150); }, 150, 0, 150, 6, 0.01, "150",
            1 },
        { "beyond the editor range", [](Slider& s) { s.setEditorMax(200), s.setValue(150), s.setValue(250); }, 200, 0,
            200, 6, 0.01, "200", 2 },
        { "re-commit widens back", [](Slider& s) { s.setEditorMin(0), s.setValue(5), s.setMin(10); }, 5, 5, 100, 4,
            0.01, "5", 1 },
        { "precision follows the range", [](Slider& s) { s.setMin(0), s.setMax(1000), s.setMax(1); }, 0, 0, 1, 3, 0.01,
            "0", 0 },
        { "precision 0 makes the step 1", [](Slider& s) { s.setPrecision(0); }, 0, 0, 100, 0, 1, "0", 0 },
        { "a finer precision keeps the step", [](Slider& s) { s.setPrecision(3); }, 0, 0, 100, 3, 0.01, "0", 0 },
        { "a fine step raises the precision", [](Slider& s) { s.setPrecision(2), s.setStep(0.0005); }, 0, 0, 100, 4,
            0.0005, "0", 0 },
        { "display scale", [](Slider& s) { s.setPrecision(2), s.setDisplayScale(100), s.setValue(0.5); }, 0.5, 0, 100,
            2, 0.01, "50", 1 },
        { "null value", [](Slider& s) { s.setMin(0.5), s.setMax(1), s.setToNullValue(true); }, 0.5, 0.5, 1, 4, 0.01,
            "0.5", 1 },
        { "the same value again", [](Slider& s) { s.setValue(7), s.setValue(7); }, 7, 0, 100, 6, 0.01, "7", 1 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Slider slider;
        PairRecorder pairs(&slider);
        row.act(slider);
        EXPECT_DOUBLE_EQ(slider.value(), row.value);
        EXPECT_DOUBLE_EQ(slider.min(), row.min);
        EXPECT_DOUBLE_EQ(slider.max(), row.max);
        EXPECT_EQ(slider.precision(), row.precision);
        EXPECT_DOUBLE_EQ(slider.step(), row.step);
        EXPECT_EQ(editorOf(slider)->text(), QString::fromLatin1(row.shown));
        EXPECT_EQ(pairs.count(), row.pairs);
    }

    Slider slider;
    PairRecorder pairs(&slider);
    slider.setValue(2.5);
    slider.setValue(-2.5); // clamped to 0
    // Lowering the minimum leaves the value at 0 and emits nothing, so the four calls here make
    // three pairs.
    slider.setMin(-10);
    slider.setValue(-2.5);
    EXPECT_EQ(pairs.ints, (QList<int> { 3, 0, -2 }));
    EXPECT_EQ(pairs.doubles, (QList<double> { 2.5, 0, -2.5 }));
    slider.setExponent(5);
    EXPECT_EQ(slider.exponent(), 3);
    slider.setExponent(0.5);
    EXPECT_EQ(slider.exponent(), 1);
    EXPECT_TRUE(slider.property("isNullValue").isValid());
    // Qt's item delegates read and write an editor widget through its user property, so that has
    // to be the value.
    EXPECT_EQ(slider.metaObject()->userProperty().name(), QByteArray("value"));
}

TEST(Slider, NamesFollowTheSliderAndHelpersSetTitles)
{
    Slider slider;
    // The track's name is a prefix plus the slider's own name, empty at first, and it follows a
    // later rename. Style sheets and findChild() go by such names, so a changed one fails to match
    // without any compile error.
    EXPECT_EQ(slider.track()->objectName(), QStringLiteral("slider_"));
    EXPECT_STREQ(slider.track()->metaObject()->className(), "Qvx::InternalSlider");
    slider.setObjectName(QStringLiteral("opacity"));
    EXPECT_EQ(slider.track()->objectName(), QStringLiteral("slider_opacity"));
    for (const char* name : { "title", "prefix", "value", "valueSeparator" })
        EXPECT_NE(slider.findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;

    std::unique_ptr<Slider> plain(makeSlider(nullptr, QStringLiteral("Opacity")));
    std::unique_ptr<Slider> whole(makeIntSlider(nullptr, QStringLiteral("Count")));
    EXPECT_EQ(plain->text(), QStringLiteral("Opacity"));
    EXPECT_EQ(whole->text(), QStringLiteral("Count"));
    EXPECT_EQ(whole->step(), 1);
    EXPECT_EQ(whole->precision(), 0);
}

// The slider shown in a window, for the gestures.
class SliderGesture : public ::testing::Test
{
protected:
    // Adding the slider to the layout makes the window its owner, so a test need not delete it. If
    // the assertion fails here, googletest skips the test body.
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&window);
        slider = new Slider;
        // The application's style sheet gives the track its height.
        slider->track()->setMinimumHeight(20);
        layout->addWidget(slider);
        layout->addStretch(1);
        ASSERT_TRUE(window.showActive());
    }

    // The track's pixel x at which a press centres the handle on normalised position t.
    int trackX(double t) const
    {
        // The handle's left edge travels the groove width less the handle width, and half a handle
        // more leads to its centre. With a groove of 200 starting at 0 and a handle of 20, t = 0.5
        // gives 90 + 10 = 100. Both rectangles come from the track's own style.
        QStyleOptionSlider option;
        option.initFrom(slider->track());
        option.rect = slider->track()->rect();
        option.orientation = Qt::Horizontal;
        option.maximum = 100;
        QStyle* style = slider->track()->style();
        const QRect groove = style->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, nullptr);
        const QRect handle = style->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, nullptr);
        return groove.left() + static_cast<int>(std::lround(t * (groove.width() - handle.width())))
            + handle.width() / 2;
    }
    QPoint trackPoint(double t) const { return QPoint(trackX(t), slider->track()->height() / 2); }
    // The value a pixel of handle travel is worth on the default range 0..100.
    double valuePerPixel() const { return 100.0 / (trackX(1) - trackX(0)); }

    TestWindow window;
    Slider* slider = nullptr;
};

TEST_F(SliderGesture, InstantDragEmitsOnEveryMoveAndDelayedDragOnceAtTheRelease)
{
    QWidget* track = slider->track();
    slider->setStep(1);
    {
        PairRecorder pairs(slider);
        QTest::mousePress(track, Qt::LeftButton, Qt::NoModifier, trackPoint(0.2));
        EXPECT_EQ(pairs.count(), 1); // the press sets the value under the mouse
        EXPECT_NEAR(slider->value(), 20, 1);
        EXPECT_TRUE(track->property("pressed").toBool());
        for (double t : { 0.3, 0.4, 0.5 })
            sendMouse(track, QEvent::MouseMove, trackPoint(t), Qt::NoButton, Qt::LeftButton);
        // One pair from the press and one from each of the three moves. The release lands where
        // the last move was, so it has nothing new to announce.
        EXPECT_EQ(pairs.count(), 4);
        EXPECT_NEAR(slider->value(), 50, 1);
        EXPECT_EQ(editorOf(*slider)->text(), QString::number(slider->value()));
        QTest::mouseRelease(track, Qt::LeftButton, Qt::NoModifier, trackPoint(0.5));
        EXPECT_EQ(pairs.count(), 4);
        EXPECT_FALSE(track->property("pressed").toBool());
    }
    // With instant mode off, value and editor keep the old number during the drag, and the release
    // commits its position, 0.8, in one pair.
    slider->setInstantMode(false);
    PairRecorder pairs(slider);
    const double before = slider->value();
    QTest::mousePress(track, Qt::LeftButton, Qt::NoModifier, trackPoint(0.6));
    sendMouse(track, QEvent::MouseMove, trackPoint(0.8), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(pairs.count(), 0);
    EXPECT_EQ(slider->value(), before);
    EXPECT_EQ(editorOf(*slider)->text(), QString::number(before));
    QTest::mouseRelease(track, Qt::LeftButton, Qt::NoModifier, trackPoint(0.8));
    EXPECT_EQ(pairs.count(), 1);
    EXPECT_NEAR(slider->value(), 80, 1);
}

TEST_F(SliderGesture, ShiftDragsATenthAndOtherButtonsDoNothing)
{
    QWidget* track = slider->track();
    PairRecorder pairs(slider);
    QTest::mouseClick(track, Qt::RightButton, Qt::NoModifier, trackPoint(0.5));
    // The button that changed is Left, but the held set also has Right, and that is enough for the
    // press to be ignored.
    sendMouse(track, QEvent::MouseButtonPress, trackPoint(0.5), Qt::LeftButton, Qt::LeftButton | Qt::RightButton);
    EXPECT_EQ(pairs.count(), 0);
    EXPECT_EQ(slider->value(), 0);
    sendMouse(track, QEvent::MouseButtonRelease, trackPoint(0.5), Qt::LeftButton, Qt::RightButton);

    const QPoint start = trackPoint(0.25);
    QTest::mousePress(track, Qt::LeftButton, Qt::NoModifier, start);
    const double anchor = slider->value();
    // Starting at a quarter of the track, 100 pixels must not reach the right end, or the clamp at
    // 100 would spoil the difference; that takes at least 134 pixels of handle travel. Going back
    // to the start lets the Shift move be measured from the same anchor.
    sendMouse(track, QEvent::MouseMove, start + QPoint(100, 0), Qt::NoButton, Qt::LeftButton);
    const double plain = slider->value() - anchor;
    sendMouse(track, QEvent::MouseMove, start, Qt::NoButton, Qt::LeftButton);
    EXPECT_NEAR(slider->value(), anchor, 0.3);
    sendMouse(track, QEvent::MouseMove, start + QPoint(100, 0), Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier);
    // With 400 pixels of travel a pixel is worth 0.25, so the same 100 pixels give 25 without
    // Shift and 2.5 with it.
    const double fine = slider->value() - anchor;
    QTest::mouseRelease(track, Qt::LeftButton, Qt::NoModifier, start + QPoint(100, 0));
    EXPECT_NEAR(plain, 100 * valuePerPixel(), 0.2);
    EXPECT_NEAR(fine, 10 * valuePerPixel(), 0.2);
}

TEST_F(SliderGesture, ExponentTwoPutsAQuarterMidTrack)
{
    slider->setStep(1);
    slider->setExponent(2);
    slider->setValue(25);
    // Positions are compared as pictures of the track. With exponent 2 the value is 100 times t
    // squared, so 25 sits at t = 0.5, where 50 sits with exponent 1. The third picture, at value
    // 0, proves that moving the handle does change the image.
    const QImage bent = slider->track()->grab().toImage();
    slider->setExponent(1);
    slider->setValue(50);
    const QImage linear = slider->track()->grab().toImage();
    slider->setValue(0);
    const QImage start = slider->track()->grab().toImage();
    EXPECT_EQ(bent, linear);
    EXPECT_NE(bent, start);

    slider->setExponent(2);
    QTest::mouseClick(slider->track(), Qt::LeftButton, Qt::NoModifier, trackPoint(0.5));
    EXPECT_EQ(slider->value(), 25);
    slider->setMin(-100);
    QTest::mouseClick(slider->track(), Qt::LeftButton, Qt::NoModifier, trackPoint(0.25));
    // With a range across 0 the curve runs from the middle to both sides. Position 0.25 is halfway
    // from the middle to the left end, so the value is -100 times 0.5 squared, or -25. The step of
    // 1 rounds off the pixel error.
    EXPECT_EQ(slider->value(), -25);
}

TEST_F(SliderGesture, KeysStepAndTypedValuesCommitOnce)
{
    slider->setValue(12.3);
    QTest::mouseClick(slider->track(), Qt::LeftButton, Qt::NoModifier, trackPoint(0.123));
    // The click has set a value from a pixel, so 12.3 is put back exactly. Up then adds 5, a
    // twentieth of the range, and 17.3 is rounded to 17; with Shift it adds 1, and 13.3 becomes
    // 13.
    slider->setValue(12.3);
    QTest::keyClick(slider->track(), Qt::Key_Up);
    EXPECT_DOUBLE_EQ(slider->value(), 17);
    slider->setValue(12.3);
    QTest::keyClick(slider->track(), Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_DOUBLE_EQ(slider->value(), 13);

    QLineEdit* editor = editorOf(*slider);
    QTest::mouseClick(editor, Qt::LeftButton);
    EXPECT_TRUE(editor->hasFocus());
    EXPECT_TRUE(editor->property("focussed").toBool());
    EXPECT_TRUE(slider->track()->property("pressed").toBool());
    QTest::qWait(1); // the selection is queued
    EXPECT_EQ(editor->selectedText(), editor->text());
    PairRecorder pairs(slider);
    // The digits replace the selected text, which is why the wait above matters. The single pair
    // shows that typing alone does not commit and that Return with the loss of focus does not
    // commit twice.
    QTest::keyClicks(editor, QStringLiteral("42"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(pairs.count(), 1);
    EXPECT_DOUBLE_EQ(slider->value(), 42);
    EXPECT_FALSE(editor->hasFocus());
    EXPECT_FALSE(slider->track()->property("pressed").toBool());

    // Up in the editor steps too, and a comma is a decimal point.
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_Up);
    EXPECT_DOUBLE_EQ(slider->value(), 47);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("1,5"));
    EXPECT_EQ(editor->text(), QStringLiteral("1.5"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(slider->value(), 1.5);

    // Display scale: typed numbers are divided by it.
    slider->setPrecision(2);
    slider->setDisplayScale(100);
    slider->setValue(0.5);
    EXPECT_EQ(editor->text(), QStringLiteral("50"));
    editor->setFocus();
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("25"));
    // The keypad's Enter has its own key code and has to commit just as Return does.
    QTest::keyClick(editor, Qt::Key_Enter);
    EXPECT_DOUBLE_EQ(slider->value(), 0.25);

    // A cleared editor confirms 0.
    editor->setFocus();
    editor->clear();
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(slider->value(), 0);
}

// Counts the key presses that reach the slider's parent.
class KeyCounter : public QObject
{
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            ++keys;
        // False passes the event on, so counting does not change what happens to the key.
        return false;
    }
    int keys = 0;
};

TEST_F(SliderGesture, WheelGoesOnAndEditorKeysStayInTheEditor)
{
    KeyCounter counter;
    window.installEventFilter(&counter);
    slider->setValue(30);
    // Qt passes only the window system's wheel events on to parents; the slider has to leave it unaccepted.
    const QPoint pos = trackPoint(0.3);
    for (QWidget* target : { slider->track(), static_cast<QWidget*>(slider) }) {
        // The accepted flag is kept in the event, so each target gets a new one. The 120 is one
        // notch of an ordinary wheel.
        QWheelEvent wheel(pos, target->mapToGlobal(pos), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
            Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &wheel);
        EXPECT_FALSE(wheel.isAccepted());
    }
    EXPECT_EQ(slider->value(), 30);

    QLineEdit* editor = editorOf(*slider);
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_A);
    QTest::keyClick(editor, Qt::Key_Escape);
    // Qt passes a key that the editor ignores on to its parents, where the counter sits, so a
    // count of 0 means that even Escape was accepted.
    EXPECT_EQ(counter.keys, 0);
}

TEST_F(SliderGesture, TheEditorsCursorNeverOutlivesIt)
{
    QLineEdit* editor = editorOf(*slider);
    // Override cursors form one stack for the whole application, so one left behind would show
    // over other widgets too. Enter and leave are sent by hand, without moving the pointer.
    QEvent enter(QEvent::Enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(editor, &enter);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::IBeamCursor);
    QApplication::sendEvent(editor, &leave);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    QApplication::sendEvent(editor, &enter);
    editor->hide(); // no leave event follows
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    editor->show();
    QApplication::sendEvent(editor, &enter);
    // The cursor is still pushed at this point, so destroying the slider has to take it back.
    delete slider;
    slider = nullptr;
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(SliderGesture, NullStateEndsWithADrag)
{
    slider->setMin(0.5);
    slider->setMax(1);
    // Attached after setMin(0.5) has moved the value up from 0, so that change is not counted.
    PairRecorder pairs(slider);
    slider->setToNullValue(true);
    EXPECT_TRUE(slider->isNullValue());
    EXPECT_EQ(slider->value(), 0.5);
    EXPECT_EQ(pairs.count(), 0);
    // A press at the left end sets 0.5 again, so the null state has to end although the number
    // stays the same.
    QTest::mouseClick(slider->track(), Qt::LeftButton, Qt::NoModifier, trackPoint(0));
    EXPECT_FALSE(slider->isNullValue());
    EXPECT_EQ(slider->value(), 0.5);
}

TEST_F(SliderGesture, ADegenerateRangeCannotBeDragged)
{
    slider->setMax(0);
    PairRecorder pairs(slider);
    QTest::mouseClick(slider->track(), Qt::LeftButton, Qt::NoModifier, trackPoint(0.5));
    EXPECT_EQ(pairs.count(), 0);
    EXPECT_FALSE(slider->track()->property("pressed").toBool());
}

// Runs xdotool; true when it succeeds.
bool xdotool(const QStringList& arguments)
{
    // execute() waits for the program to end. It gives a negative number when the program cannot
    // start or crashes, which reads as failure just like a nonzero exit code.
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

TEST_F(SliderGesture, RealShiftDragAndTypedCommaThroughTheDisplay)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "needs an X display and xdotool";
    // Away from where the other tests' windows open, and on top of whatever shares the display.
    window.move(1450, 820);
    // The waits run the event loop: xdotool acts on the display from another process, and the
    // widgets notice nothing until those events are handled.
    QTest::qWait(50);
    ASSERT_TRUE(xdotool({ QStringLiteral("windowraise"), QString::number(window.winId()) }));
    QTest::qWait(50);
    const auto global = [&](QWidget* widget, QPoint p) {
        const QPoint g = widget->mapToGlobal(p);
        return QStringList { QString::number(g.x()), QString::number(g.y()) };
    };
    QWidget* track = slider->track();
    const QPoint start = trackPoint(0.25);
    ASSERT_TRUE(xdotool(QStringList { QStringLiteral("mousemove") } + global(track, start)));
    ASSERT_TRUE(xdotool({ QStringLiteral("mousedown"), QStringLiteral("1") }));
    QTest::qWait(100);
    const double anchor = slider->value();
    // Shift goes down after the press, so the anchor comes from a plain press, and it comes up
    // after the button, so the release still belongs to the fine drag.
    ASSERT_TRUE(xdotool({ QStringLiteral("keydown"), QStringLiteral("shift") }));
    QTest::qWait(50);
    ASSERT_TRUE(xdotool(QStringList { QStringLiteral("mousemove") } + global(track, start + QPoint(100, 0))));
    QTest::qWait(100);
    ASSERT_TRUE(xdotool({ QStringLiteral("mouseup"), QStringLiteral("1") }));
    ASSERT_TRUE(xdotool({ QStringLiteral("keyup"), QStringLiteral("shift") }));
    QTest::qWait(100);
    EXPECT_NEAR(anchor, 25, 0.5);
    EXPECT_NEAR(slider->value() - anchor, 10 * valuePerPixel(), 0.5);

    QLineEdit* editor = editorOf(*slider);
    ASSERT_TRUE(xdotool(QStringList { QStringLiteral("mousemove") } + global(editor, editor->rect().center())));
    ASSERT_TRUE(xdotool({ QStringLiteral("click"), QStringLiteral("1") }));
    QTest::qWait(100);
    ASSERT_TRUE(editor->hasFocus());
    ASSERT_TRUE(xdotool({ QStringLiteral("type"), QStringLiteral("1,5") }));
    ASSERT_TRUE(xdotool({ QStringLiteral("key"), QStringLiteral("Return") }));
    QTest::qWait(100);
    EXPECT_DOUBLE_EQ(slider->value(), 1.5);
}

} // namespace
} // namespace Qvx::test
