#pragma once

// The engine's progress under the views: a thin bar that reads busy while the engine's progress is unknown.
//
// QProgressBar repaints itself synchronously when its value changes. In a window holding GL views that is a
// composition of the whole window at once, so every status change of the engine became frames of both views
// and a wait for the device. This bar only asks for a repaint: value and busy state change with update().
//
// Threads: the GUI thread only.
#include <QProgressBar>

namespace Qvx {

class EngineProgressBar : public QProgressBar
{
    Q_OBJECT

public:
    explicit EngineProgressBar(QWidget* parent = nullptr);

    // `progress` in [0, 1] shows as a rounded percentage; a negative one shows the bar busy.
    void setProgress(float progress);
};

} // namespace Qvx
