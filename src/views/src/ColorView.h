#pragma once

#include "data/src/DataType.h"

#include <QColor>
#include <QFrame>
#include <memory>

class QLabel;
class QToolButton;

namespace Qvx {

class ColorButton;

// One row of a list of colours: a colour button, the colour's 8-bit red, green and blue values and a remove
// button. It holds no document data: its owner shows a colour with setColor (silent) and writes what
// colorChanged reports, and removes the entry on removeClicked.
//
// GUI thread only.
class ColorView : public QFrame
{
    Q_OBJECT

public:
    ColorView();
    ~ColorView() override;

    // Shows `color` on the labels and the button; emits nothing.
    void setColor(PaintData::Float3 color);
    // The colour button's current value.
    PaintData::Float3 color() const;
    QColor currentColor() const;

    ColorButton* colorButton() const;
    QLabel* labelR() const;
    QLabel* labelG() const;
    QLabel* labelB() const;
    QToolButton* removeButton() const;

signals:
    void removeClicked();
    void colorChanged(Qvx::PaintData::Float3 color);

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
