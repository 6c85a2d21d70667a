// The levels strips on their own, as the levels editor stacks them: the drawn markers against an independent
// drawing, the value and gamma mappings, drags (plain, fine with Shift, past the ends), the input handles
// bounding each other, the typed value pop-up (Enter and Escape both apply), and values pushed in by the
// slots, which emit nothing.

#include "resources/tests/ImageTestSupport.h"
#include "views/src/InputSliders.h"
#include "views/src/OutputSliders.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <gtest/gtest.h>

namespace ViewsTest {
namespace {

using Handle = Qvx::MultiSlider::Handle_;

using Qvx::ResourcesTest::runTool;

class LevelsSliders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        input.resize(210, input.height());
        output.resize(210, output.height());
        input.move(100, 100);
        output.move(100, 200);
        input.show();
        output.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&input));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&output));
        input.setMinimumValue(0.f);
        input.setMaximumValue(1.f);
        input.setMiddleValue(1.f);
        output.setMaximumValue(1.f);
    }

    static void send(QWidget* strip, QEvent::Type type, int x, Qt::MouseButtons buttons,
        Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QPoint at(x, strip->height() / 2);
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, strip->mapToGlobal(at), button, buttons, modifiers);
        QApplication::sendEvent(strip, &event);
    }
    // Hover at `from`, press, move through `to`, release.
    static void drag(
        QWidget* strip, int from, std::initializer_list<int> to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        send(strip, QEvent::MouseMove, from, Qt::NoButton);
        send(strip, QEvent::MouseButtonPress, from, Qt::LeftButton);
        int last = from;
        for (int x : to) {
            send(strip, QEvent::MouseMove, x, Qt::LeftButton, modifiers);
            last = x;
        }
        send(strip, QEvent::MouseButtonRelease, last, Qt::NoButton);
    }
    // Double-clicks the handle under x and types `text` into the pop-up, closed by `key`.
    static void typeValue(Qvx::MultiSlider* strip, int x, const QString& text, int key)
    {
        bool seen = false;
        QTimer::singleShot(0, [&] {
            QMenu* menu = strip->popup();
            ASSERT_NE(menu, nullptr);
            auto* edit = menu->findChild<QLineEdit*>();
            ASSERT_NE(edit, nullptr);
            EXPECT_EQ(edit->selectedText(), edit->text());
            seen = true;
            edit->setText(text);
            QTest::keyClick(edit, static_cast<Qt::Key>(key));
            // Escape may go to the menu rather than the line edit.
            if (strip->popup())
                menu->close();
        });
        send(strip, QEvent::MouseMove, x, Qt::NoButton);
        send(strip, QEvent::MouseButtonDblClick, x, Qt::LeftButton);
        EXPECT_TRUE(seen);
        EXPECT_EQ(strip->popup(), nullptr);
    }
    Handle* in(const char* name) const { return input.handle(QLatin1String(name)); }
    Handle* out(const char* name) const { return output.handle(QLatin1String(name)); }

    Qvx::InputSliders input;
    Qvx::OutputSliders output;
};

TEST_F(LevelsSliders, TheHandlesAndTheirLabels)
{
    const Handle* minimum = in("minimum");
    ASSERT_NE(minimum, nullptr);
    EXPECT_EQ(minimum->toolTip(), QStringLiteral("Input minimum"));
    EXPECT_EQ(in("maximum")->toolTip(), QStringLiteral("Input maximum"));
    EXPECT_EQ(in("middle")->toolTip(), QStringLiteral("Input gamma"));
    EXPECT_EQ(out("minimum")->toolTip(), QStringLiteral("Output minimum"));
    EXPECT_EQ(out("maximum")->toolTip(), QStringLiteral("Output maximum"));
    EXPECT_EQ(in("middle")->minValue(), 0.0625f);
    EXPECT_EQ(in("middle")->maxValue(), 16.f);
    EXPECT_EQ(input.height(), QFontMetrics(QFont()).ascent() + 17);

    struct Row
    {
        float value;
        const char* text;
    };
    for (const Row& row :
        { Row { 0.5f, "0.5" }, Row { 1.f, "1" }, Row { 16.f, "16" }, Row { 0.12345f, "0.123" }, Row { 0.f, "0" } })
        EXPECT_EQ(Handle::label(row.value),
            QString::fromLatin1(row.text).replace(QLatin1Char('.'), QLocale::system().decimalPoint()))
            << row.text;
}

TEST_F(LevelsSliders, TheMappingsPutTipsWhereTheValuesAre)
{
    input.setMinimumValue(0.5f);
    EXPECT_EQ(in("minimum")->position(), 105);
    EXPECT_EQ(in("maximum")->position(), 205);
    EXPECT_EQ(in("middle")->position(), 155) << "gamma 1 sits halfway";
    input.setMiddleValue(0.0625f);
    EXPECT_EQ(in("middle")->position(), 105);
    input.setMiddleValue(16.f);
    EXPECT_EQ(in("middle")->position(), 205);
    input.setMinimumValue(-0.5f);
    EXPECT_LT(in("minimum")->position(), 5) << "not clamped";
    EXPECT_FLOAT_EQ(in("minimum")->valueFromPosition(105.f), 0.5f);
    EXPECT_FLOAT_EQ(in("minimum")->valueFromPosition(0.f), 0.f);
    EXPECT_FLOAT_EQ(in("minimum")->valueFromPosition(300.f), 1.f);

    // A range change moves the handles and keeps the values.
    input.setMinimumValue(0.5f);
    input.setDisplayRange(0.f, 2.f);
    EXPECT_EQ(in("minimum")->position(), 55);
    EXPECT_EQ(in("minimum")->value(), 0.5f);
    EXPECT_EQ(in("maximum")->maxValue(), 2.f) << "the ends' bounds follow the range";
    EXPECT_EQ(in("middle")->maxValue(), 16.f) << "the gamma's do not";
}

// The markers' 13 rows of a strip's grab (the labels sit beside them) against the independent drawing of
// `markers`; the number of differing pixels.
QString differingMarkerPixels(QWidget* strip, bool flipped, const QStringList& markers)
{
    QCoreApplication::processEvents();
    const QImage grab = strip->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(grab.width(), 210);
    const QImage rows = grab.copy(0, flipped ? 0 : grab.height() - 13, 210, 13);
    QTemporaryDir dir;
    const QString shown = dir.filePath(QStringLiteral("shown.png"));
    const QString drawn = dir.filePath(QStringLiteral("drawn.png"));
    EXPECT_TRUE(rows.save(shown));
    // Drawn at the strip's full height, then cut the same way.
    QStringList arguments { QStringLiteral(LIMNEX_TEST_DATA_DIR "/draw_level_markers.py"), drawn, QStringLiteral("210"),
        QString::number(grab.height()), strip->palette().color(QPalette::Window).name() };
    for (const QString& marker : markers)
        arguments << marker + (flipped ? QStringLiteral(":flipped") : QString());
    const QString drawing = runTool(QStringLiteral("/usr/bin/python3"), arguments);
    EXPECT_TRUE(drawing.isEmpty()) << drawing.toStdString();
    const QImage full(drawn);
    EXPECT_TRUE(full.copy(0, flipped ? 0 : full.height() - 13, 210, 13).save(drawn));
    return runTool(QStringLiteral("compare"),
        { QStringLiteral("-metric"), QStringLiteral("AE"), shown, drawn, QStringLiteral("null:") })
        .trimmed();
}

TEST_F(LevelsSliders, GrabsOfTheStripsEqualADrawingOfTheirMarkers)
{
    input.setMinimumValue(0.5f);
    EXPECT_EQ(differingMarkerPixels(&input, false, { "105:black", "205:white", "155:#a0a0a4" }), QStringLiteral("0"));
    output.setMinimumValue(0.25f);
    EXPECT_EQ(differingMarkerPixels(&output, true, { "55:black", "205:white" }), QStringLiteral("0"));
}

TEST_F(LevelsSliders, DragsEmitAndRespectTheBoundsAndShiftDragsATenth)
{
    QSignalSpy changed(&input, &Qvx::MultiSlider::valuesChanged);
    drag(&input, 5, { 55, 105 });
    EXPECT_EQ(changed.count(), 2);
    EXPECT_FLOAT_EQ(in("minimum")->value(), 0.5f);
    EXPECT_FALSE(in("minimum")->isDragging());

    // After that user edit the maximum cannot pass below it.
    drag(&input, 205, { 0 });
    EXPECT_FLOAT_EQ(in("maximum")->value(), 0.5f);
    drag(&input, 105, { 205 });
    EXPECT_FLOAT_EQ(in("maximum")->value(), 1.f) << "the most recently pressed handle wins at one spot";

    // Shift: 0.9 x anchor + 0.1 x pointer.
    changed.clear();
    drag(&input, 105, { 115 });
    drag(&input, 115, { 215 }, Qt::ShiftModifier);
    EXPECT_NEAR(in("minimum")->value(), (0.9f * 115 + 0.1f * 215 - 5) / 200.f, 1e-6);
    EXPECT_EQ(changed.count(), 2);

    // A move of less than a millionth of the range emits nothing.
    changed.clear();
    const float before = in("minimum")->value();
    in("minimum")->setValue(before + 1e-7f);
    EXPECT_EQ(changed.count(), 0);

    // The gamma past the ends.
    input.setMinimumValue(0.f);
    const int middle = in("middle")->position();
    drag(&input, middle, { 209 });
    EXPECT_FLOAT_EQ(in("middle")->value(), 16.f);
    drag(&input, in("middle")->position(), { 1 });
    EXPECT_FLOAT_EQ(in("middle")->value(), 0.0625f);
}

TEST_F(LevelsSliders, TheGammaKeepsItsValueWhenBothEndsMeet)
{
    input.setMinimumValue(0.5f);
    input.setMaximumValue(0.5f);
    input.setMiddleValue(2.f);
    EXPECT_EQ(in("middle")->position(), 105);
    EXPECT_EQ(in("middle")->valueFromPosition(105.f), 2.f);
    EXPECT_FALSE(std::isnan(in("middle")->valueFromPosition(105.f)));
}

TEST_F(LevelsSliders, TheOutputEndsAreNotOrderedAndTheSlotsEmitNothing)
{
    QSignalSpy changed(&output, &Qvx::MultiSlider::valuesChanged);
    QSignalSpy inputChanged(&input, &Qvx::MultiSlider::valuesChanged);
    output.setMinimumValue(0.25f);
    input.setMaximumValue(0.75f);
    input.setMiddleValue(2.f);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(inputChanged.count(), 0);
    EXPECT_EQ(out("minimum")->position(), 55);

    drag(&output, 55, { 209 });
    EXPECT_FLOAT_EQ(out("minimum")->value(), 1.f);
    EXPECT_EQ(changed.count(), 1);
    // The handles of the output strip are drawn flipped: their markers at the top.
    EXPECT_EQ(out("minimum")->y(), 0);
}

TEST_F(LevelsSliders, ATypedValueAppliesOnEnterAndOnEscapeWithinTheBounds)
{
    QSignalSpy changed(&input, &Qvx::MultiSlider::valuesChanged);
    typeValue(&input, 5, QStringLiteral("0.25"), Qt::Key_Return);
    EXPECT_FLOAT_EQ(in("minimum")->value(), 0.25f);
    EXPECT_EQ(changed.count(), 1);
    typeValue(&input, in("minimum")->position(), QStringLiteral("0.375"), Qt::Key_Escape);
    EXPECT_FLOAT_EQ(in("minimum")->value(), 0.375f);
    EXPECT_EQ(changed.count(), 2);
    // The maximum is bounded below by that edit; unreadable text reads 0 and is clamped too.
    typeValue(&input, 205, QStringLiteral("0.1"), Qt::Key_Return);
    EXPECT_FLOAT_EQ(in("maximum")->value(), 0.375f);
    typeValue(&input, in("middle")->position(), QStringLiteral("x"), Qt::Key_Return);
    EXPECT_FLOAT_EQ(in("middle")->value(), 0.0625f);
}

} // namespace
} // namespace ViewsTest
