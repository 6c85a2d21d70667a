/*
 * Sets the value and range of a progress bar in one step, without the immediate repaint Qt would
 * do.
 */
#include "painteditor/src/EngineProgressBar.h"

#include <cmath>

namespace Qvx {

EngineProgressBar::EngineProgressBar(QWidget* parent)
    : QProgressBar(parent)
{
    setObjectName(QStringLiteral("engine_progress_bar"));
    setMaximumHeight(8);
    setTextVisible(false);
}

void EngineProgressBar::setProgress(float progress)
{
    // A range of 0 to 0 is Qt's busy display.
    const int maximum = progress < 0 ? 0 : 100;
    // 0.456 gives 45.6, then 46.1 after adding 0.5, and floors to 46.
    const int value = progress < 0 ? this->value() : int(std::floor(progress * 100.f + 0.5f));
    if (maximum == this->maximum() && value == this->value())
        return;
    // With updates disabled QWidget::repaint() returns at once; enabling them again posts one update().
    const bool enabled = updatesEnabled();
    setUpdatesEnabled(false);
    setMaximum(maximum);
    if (maximum != 0)
        setValue(value);
    setUpdatesEnabled(enabled);
}

} // namespace Qvx
