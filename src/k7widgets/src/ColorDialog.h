#pragma once

#include "data/src/DataType.h"

#include <QDialog>

namespace Qvx {

class ColorWidget;

// The colour editor above OK and Cancel. Run it modally and read color() on acceptance, or follow colorChanged
// live; Cancel keeps the edited colour (restoring is the caller's business). GUI thread only.
class ColorDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ColorDialog(bool linearMode, QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~ColorDialog() override;

    PaintData::Float3 color() const;
    // No signal.
    void setColor(const PaintData::Float3& color);
    ColorWidget* colorWidget() const { return colorWidget_; }

signals:
    void colorChanged(Qvx::PaintData::Float3 color);

private:
    ColorWidget* colorWidget_ = nullptr;
};

} // namespace Qvx
