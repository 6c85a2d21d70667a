#pragma once

#include "data/src/DataType.h"
#include "data/src/DataValueMetaTypes.h"

#include <QColor>
#include <QWidget>
#include <memory>

namespace Qvx {

class ColorWidget;

// A colour field: a swatch that, when clicked, pops the colour editor up in a menu at the pointer. Every change
// made there is stored and announced at once (no OK or Cancel); closing the menu keeps the last colour. In
// linear mode the value is linear-light and the swatch and editor show it sRGB-encoded. Any Float3 is stored
// as given; only the swatch clamps for display. GUI thread only.
class ColorButton : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(Qvx::PaintData::Float3 value READ value WRITE setValue NOTIFY valueChanged USER true)
    Q_PROPERTY(QString label READ label WRITE setColorDialogTitle)
    Q_PROPERTY(bool linearMode READ linearMode WRITE setLinearMode)

public:
    explicit ColorButton(QWidget* parent = nullptr);
    ~ColorButton() override;

    const PaintData::Float3& value() const;
    bool linearMode() const;
    // The editor's window title; empty once the editor is gone.
    QString label() const;
    // The stored colour as it stands, without conversion.
    QColor color() const;
    // The editor in the popup, null once destroyed elsewhere.
    ColorWidget* colorWidget() const;
    // The popup menu.
    QWidget* popup() const;

public slots:
    // Emits once when the colour changes, then loads the editor with its signals blocked.
    void setValue(Qvx::PaintData::Float3 value);
    // The alpha is ignored.
    void setColor(QColor color);
    void setLinearMode(bool linear);
    void setColorDialogTitle(QString title);

signals:
    void valueChanged(Qvx::PaintData::Float3 value);

protected:
    // Closes the popup.
    void hideEvent(QHideEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace Qvx
