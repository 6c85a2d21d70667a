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
// parent: start-up owns them and deletes them just before the paint editor.
struct ViewerShortcutActions
{
    ViewerShortcutActions();

    std::unique_ptr<QAction> showHideManipulator;
    std::unique_ptr<QAction> increaseManipulatorSize;
    std::unique_ptr<QAction> decreaseManipulatorSize;
};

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
    if (plugin && actions) {
        QObject::connect(
            actions->showHideManipulator.get(), SIGNAL(triggered()), plugin, SLOT(toggleManipulatorVisibility()));
        QObject::connect(
            actions->increaseManipulatorSize.get(), SIGNAL(triggered()), plugin, SLOT(increaseManipulatorSize()));
        QObject::connect(
            actions->decreaseManipulatorSize.get(), SIGNAL(triggered()), plugin, SLOT(decreaseManipulatorSize()));
    }
    return plugin;
}

} // namespace Qvx
