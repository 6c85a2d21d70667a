#pragma once

#include <QComboBox>

namespace Qvx {

// The library's combo box: with currentTextToolTip set, or with a tool tip of its own, hovering shows the tool
// tip, or the current text when the tool tip is empty. GUI thread only.
class ComboBox : public QComboBox
{
public:
    explicit ComboBox(QWidget* parent = nullptr);

    // Set directly by the owner.
    bool currentTextToolTip = false;

protected:
    bool event(QEvent* event) override;
};

} // namespace Qvx
