#pragma once

class QWidget;

namespace Qvx {

class LayersStackView;

// The paint editor's "Layers" dock content: a layer stack panel paired with a layer-stack controller on the
// project's undo stack, showing the layers of the edited texture-set stack and following it (and the project)
// as they change. Installed as PanelFactories::layersStackPanel. GUI thread only, once the application state
// exists.
LayersStackView* createLayersStackPanel(QWidget* parent);

} // namespace Qvx
