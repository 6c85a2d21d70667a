#pragma once

#include "data/src/DataType.h"

#include <QColor>
#include <QObject>
#include <QPoint>
#include <functional>
#include <memory>

namespace Qvx {

// The colour dialog that a `QvxColorPicker` opens: modal at a screen position, reporting each colour the user
// makes while it is open. The application's colour dialog serves; tests plug another in through
// `setPluginColorDialogFactory`.
class PluginColorDialog
{
public:
    virtual ~PluginColorDialog() = default;
    // True when the user accepted.
    virtual bool exec(const QPoint& position, const PaintData::Float3& color, bool linearMode,
        const std::function<void(const PaintData::Float3&)>& onColorChanged)
        = 0;
};
using PluginColorDialogFactory = std::function<std::unique_ptr<PluginColorDialog>()>;
// An empty factory brings the application's dialog back.
void setPluginColorDialogFactory(PluginColorDialogFactory factory);

// QML type `QvxColorPicker` of "QvxWidgets" 1.0 and 2.0: a colour that the user picks in the colour dialog.
//
// Main thread only.
class ColorDialogPlugin : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(bool linearMode READ linearMode WRITE setLinearMode NOTIFY linearModeChanged)

public:
    explicit ColorDialogPlugin(QObject* parent = nullptr);
    ~ColorDialogPlugin() override;

    QColor color() const;
    void setColor(const QColor& color);
    bool linearMode() const;
    void setLinearMode(bool linear);

signals:
    void colorChanged();
    void linearModeChanged();
    void colorSelected(bool selected);

public slots:
    // Modal at the global position; the colour follows the dialog and stays as it last was when cancelled.
    void show(QPoint position);

private slots:
    void onColorSelected(const PaintData::Float3& color);

private:
    QColor color_ { 0, 0, 0, 255 };
    bool linearMode_ = true;
};

} // namespace Qvx
