#pragma once

// The collaborators of the paint viewer core that other modules bring: each is a factory, empty (or answering
// null) until its module is built and installs it. A call on an absent collaborator does nothing. The paint
// editor fills the record once, before it makes the core.
//
// Threads: the GUI thread only.
#include "data/src/Object.h"

#include <QObject>
#include <functional>
#include <memory>

namespace Qvx {

class ICameraDataSynchronizer;
class ISceneViewerSettings;
class PaintViewer;
class ResourceShaderFetcher;

// The viewer settings the core owns: the display mode, the records of the three modes, and a signal
// settingsChanged() on the object (the core listens when the object has one).
struct ViewerSettingsHandle
{
    std::shared_ptr<ISceneViewerSettings> settings;
    QObject* notifier = nullptr;
};

struct PaintViewerCoreServices
{
    std::function<ViewerSettingsHandle()> createViewerSettings;
    std::function<std::unique_ptr<ResourceShaderFetcher>(ISceneViewerSettings*)> createShaderFetcher;
    std::function<std::unique_ptr<ICameraDataSynchronizer>(PaintViewer*)> createCameraSynchronizer;
    // The general setting "Only display the selected material when painting".
    std::function<bool()> onlySelectedMaterialWhenPainting;

    // The record the paint editor installs (empty factories until the modules exist).
    static PaintViewerCoreServices& installed();
};

} // namespace Qvx
