/*
 * Runs a modal colour dialog on the stored colour and writes each reported change back through
 * setColor while it is open, so listeners of colorChanged follow live. The dialog comes from a
 * factory shared by all instances, or is the application's own when none is set. Once it closes,
 * colorSelected tells whether it was accepted.
 */
#include "k7script/src/ColorDialogPlugin.h"

#include "k7widgets/src/ColorDialog.h"

namespace Qvx {

namespace {
// The application's colour dialog, live: each change reaches the picker while the dialog is open.
class ApplicationColorDialog : public PluginColorDialog
{
public:
    bool exec(const QPoint& position, const PaintData::Float3& color, bool linearMode,
        const std::function<void(const PaintData::Float3&)>& onColorChanged) override
    {
        ColorDialog dialog(linearMode);
        dialog.setWindowTitle(QStringLiteral("Color Picker"));
        dialog.setColor(color);
        // Connected after setColor, so giving the dialog its starting colour is not reported as a
        // change. Holding the callback by reference works because the dialog is destroyed before
        // this call returns.
        QObject::connect(&dialog, &ColorDialog::colorChanged,
            [&onColorChanged](const PaintData::Float3& current) { onColorChanged(current); });
        dialog.move(position);
        return dialog.exec() == QDialog::Accepted;
    }
};

PluginColorDialogFactory& factory()
{
    static PluginColorDialogFactory instance;
    return instance;
}
} // namespace

void setPluginColorDialogFactory(PluginColorDialogFactory value)
{
    // An empty function brings back the application's dialog.
    factory() = std::move(value);
}

ColorDialogPlugin::ColorDialogPlugin(QObject* parent)
    : QObject(parent)
{
}

ColorDialogPlugin::~ColorDialogPlugin() = default;

QColor ColorDialogPlugin::color() const
{
    return color_;
}

void ColorDialogPlugin::setColor(const QColor& color)
{
    // An equal colour emits nothing, which also ends a loop of listeners writing back the value
    // they received.
    if (color == color_)
        return;
    color_ = color;
    emit colorChanged();
}

bool ColorDialogPlugin::linearMode() const
{
    return linearMode_;
}

void ColorDialogPlugin::setLinearMode(bool linear)
{
    if (linear == linearMode_)
        return;
    linearMode_ = linear;
    emit linearModeChanged();
}

void ColorDialogPlugin::show(QPoint position)
{
    std::unique_ptr<PluginColorDialog> dialog = factory() ? factory()() : std::make_unique<ApplicationColorDialog>();
    // Alpha is not passed on, and onColorSelected stores 1.0 for it, so a reported change makes
    // the colour opaque.
    const PaintData::Float3 current(float(color_.redF()), float(color_.greenF()), float(color_.blueF()));
    const bool accepted = dialog->exec(
        position, current, linearMode_, [this](const PaintData::Float3& color) { onColorSelected(color); });
    emit colorSelected(accepted);
}

void ColorDialogPlugin::onColorSelected(const PaintData::Float3& color)
{
    setColor(QColor::fromRgbF(color.x(), color.y(), color.z(), 1.0));
}

} // namespace Qvx
