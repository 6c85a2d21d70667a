#pragma once

#include "k7widgets/src/WidgetAction.h"
#include "widgets/src/ColorPalette.h"

namespace Qvx {

// The colour-tag palette as a menu entry: a press on a swatch emits the tag, then the menu showing the entry
// closes. The palette is the action's widget, named as given. GUI thread only.
class ColorPaletteAction : public WidgetAction
{
    Q_OBJECT

public:
    ColorPaletteAction(const QString& paletteName, QObject* parent);
    ~ColorPaletteAction() override;

    ColorPalette* palette() const;

signals:
    void triggered(Qvx::PaintData::DataLayerColorTag tag);
};

} // namespace Qvx
