#pragma once

#include "datautils/src/ToolPresenter.h"

namespace Qvx {

class Object;

// Fill the two view registries: registerDataViews the panels' one (DataViewFactory::instance),
// registerToolBarViews the paint editor's tool bar one (DataViewFactory::toolBarInstance). Start-up calls them
// once each, in that order, on the main thread, once the document classes are registered and before any
// panel exists. A class without a row gets DefaultDataView from either registry.
void registerDataViews();
void registerToolBarViews();
// Installs this module's panels into PanelFactories::instance(), for the editors here that embed them (level strips,
// the tweaks panel, the procedural panels' blocks). Start-up calls it once, after registerDataViews, on the main
// thread.
void installPanelFactories();

// Whether a ToolPresenter over `object` classifies it as `type`; with the type bound, the predicate that tells
// a fill from a generator, two views of the one class DataActionFill.
bool hasToolType(const Object& object, ToolPresenter::ToolType type);

} // namespace Qvx
