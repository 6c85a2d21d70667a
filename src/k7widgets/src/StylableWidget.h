#pragma once

#include <QWidget>

namespace Qvx::Style {

// A plain QWidget does not paint the background, border or image its style sheet gives it; this one does,
// so bars and frames made of it are styled by the sheet alone. GUI thread only.
class StylableWidget : public QWidget
{
    Q_OBJECT

public:
    explicit StylableWidget(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace Qvx::Style
