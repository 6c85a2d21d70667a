/*
 * Fills a palette with one swatch per tag, makes it the action's widget and passes its presses on.
 */
#include "widgets/src/ColorPaletteAction.h"

namespace Qvx {

ColorPaletteAction::ColorPaletteAction(const QString& paletteName, QObject* parent)
    : WidgetAction(parent)
{
    auto* palette = new ColorPalette();
    palette->setObjectName(paletteName);
    // The cast needs the tags to run from 0 to count - 1 without gaps.
    for (std::int32_t tag = 0; tag < PaintData::DataEnumNames<PaintData::DataLayerColorTag>::count; ++tag)
        palette->addColor(static_cast<PaintData::DataLayerColorTag>(tag));
    setWidget(palette);
    connect(palette, &ColorPalette::triggered, this, [this](PaintData::DataLayerColorTag tag) {
        // Listeners get the tag before the action is activated.
        emit triggered(tag);
        activate(QAction::Trigger);
    });
}

ColorPaletteAction::~ColorPaletteAction() = default;

ColorPalette* ColorPaletteAction::palette() const
{
    return static_cast<ColorPalette*>(defaultWidget());
}

} // namespace Qvx
