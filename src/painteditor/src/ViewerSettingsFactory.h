#pragma once

// The paint viewer core reaches the display settings through PaintViewerCoreServices::createViewerSettings;
// this installs the factory that makes the one "Display Settings" dock (Qvx::ViewerSettings) for it, and the
// dock's shader panel, its controller and the view-mode selector. The paint editor's start-up calls
// installViewerSettingsFactory once, before it makes the core.
//
// GUI thread only.

namespace Qvx {

class ISceneViewerSettings;
class ViewerSettings;

void installViewerSettingsFactory();

// The dock behind the settings the factory made; null for other settings or once the dock is gone.
ViewerSettings* viewerSettingsOf(const ISceneViewerSettings* settings);
// The dock the factory made last, for the paint editor to hand it the opened project; null before the core
// made one and once it is gone.
ViewerSettings* viewerSettingsDock();

} // namespace Qvx
