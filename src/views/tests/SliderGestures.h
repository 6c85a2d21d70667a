#pragma once

// The user's gestures on a Qvx::Slider: a drag along its track, and a value typed into its header's editor.

#include "k7widgets/src/Slider.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <gtest/gtest.h>

namespace ViewsTest {

// Presses the slider's track at 20 % and drags to 50 % and 70 %: one gesture.
inline void dragSlider(Qvx::Slider* slider)
{
    QWidget* track = slider->track();
    QStyleOptionSlider option;
    option.initFrom(track);
    option.rect = track->rect();
    option.orientation = Qt::Horizontal;
    option.maximum = 100;
    const QRect groove = track->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, nullptr);
    const auto at
        = [&](double t) { return QPoint(groove.left() + static_cast<int>(t * groove.width()), track->height() / 2); };
    QTest::mousePress(track, Qt::LeftButton, Qt::NoModifier, at(0.2));
    for (double t : { 0.5, 0.7 }) {
        QMouseEvent move(
            QEvent::MouseMove, at(t), track->mapToGlobal(at(t)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(track, &move);
    }
    QTest::mouseRelease(track, Qt::LeftButton, Qt::NoModifier, at(0.7));
}

inline void typeInSlider(Qvx::Slider* slider, const QString& text)
{
    auto* editor = slider->findChild<QLineEdit*>(QStringLiteral("value"));
    ASSERT_NE(editor, nullptr);
    QTest::mouseClick(editor, Qt::LeftButton);
    QTest::qWait(1);
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
}

} // namespace ViewsTest
