#pragma once

#include <QAction>
#include <QObject>
#include <functional>
#include <memory>
#include <utility>

// The paint editor's viewer plug-ins are registered by start-up as factories; the three editors with a
// manipulator share three shortcut actions, so that one key press reaches all of them. The editor is any
// host with the types `World` and `PluginBase` (a QObject) and
// `PluginBase* registerPlugin(std::function<std::unique_ptr<PluginBase>(World&)>)`, which creates the
// plug-in at once and keeps it. Main thread only.
namespace Qvx {

// "SHOW_HIDE_MANIPULATOR" (Q), "INCREASE_SIZE_MANIPULATOR" (+) and "DECREASE_SIZE_MANIPULATOR" (-), without
// parent or text of their own: start-up owns them and deletes them just before the paint editor. They are
// registered with the shortcut settings for the main window, so a stored binding replaces the default key and
// the settings page lists them with their labels.
struct ViewerShortcutActions
{
    ViewerShortcutActions();
    ~ViewerShortcutActions();

    std::unique_ptr<QAction> showHideManipulator;
    std::unique_ptr<QAction> increaseManipulatorSize;
    std::unique_ptr<QAction> decreaseManipulatorSize;
};

using ManipulatorActions = ViewerShortcutActions;

// Connects the three actions to the editor's slots toggleManipulatorVisibility(), increaseManipulatorSize() and
// decreaseManipulatorSize().
void connectManipulatorActions(const ManipulatorActions& actions, QObject* editor);

// Registers the plug-in made by `factory` (world -> unique_ptr<Plugin>) with `host` and returns it; with
// `actions`, connects them to its slots toggleManipulatorVisibility(), increaseManipulatorSize() and
// decreaseManipulatorSize().
template <typename Plugin, typename Host, typename Factory>
Plugin* registerViewerPlugin(Host& host, Factory factory, const ViewerShortcutActions* actions = nullptr)
{
    using Base = typename Host::PluginBase;
    using World = typename Host::World;
    std::function<std::unique_ptr<Base>(World&)> generic = [factory = std::move(factory)](World& world) {
        std::unique_ptr<Plugin> plugin = factory(world);
        return std::unique_ptr<Base>(std::move(plugin));
    };
    auto* plugin = static_cast<Plugin*>(host.registerPlugin(std::move(generic)));
    if (plugin && actions)
        connectManipulatorActions(*actions, plugin);
    return plugin;
}

} // namespace Qvx
